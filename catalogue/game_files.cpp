// Paths and keys of the installation's well-known files.
#include "catalogue/game_files.h"

#include "platform/path_text.h"

namespace catalogue {

platform::NativePath GameFilePath(const platform::NativePath& game_directory,
                                  std::string_view name) {
  return game_directory + TAVRIN_NATIVE("/") + platform::FromUtf8(std::string(name));
}

std::u16string GameFileKey(std::string_view name) {
  // The names are ASCII: each byte is one code unit.
  return u"/" + std::u16string(name.begin(), name.end());
}

}  // namespace catalogue
