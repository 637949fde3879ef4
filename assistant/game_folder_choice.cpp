// The game folder offered first.
#include "assistant/game_folder_choice.h"

#include "catalogue/game_files.h"
#include "platform/path_text.h"

namespace assistant {

namespace {

bool IsSeparator(platform::NativeChar c) {
  return c == TAVRIN_NATIVE('/') ||
         (platform::BackslashSeparatesFolders() && c == TAVRIN_NATIVE('\\'));
}

// folder without its last component; empty once there is none left to take.
platform::NativePath ParentOf(const platform::NativePath& folder) {
  std::size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  while (end > 0 && !IsSeparator(folder[end - 1])) --end;
  if (end == 0) return {};
  const std::size_t slash = end - 1;
  // A root ("/", "C:\") keeps its separator: the parent of "/game" is "/".
  const bool drive_root =
      platform::BackslashSeparatesFolders() && slash == 2 && folder[1] == TAVRIN_NATIVE(':');
  return folder.substr(0, slash == 0 || drive_root ? slash + 1 : slash);
}

}  // namespace

platform::NativePath GameFolderAround(const platform::NativePath& start) {
  for (platform::NativePath folder = start; !folder.empty();) {
    if (platform::KindOf(catalogue::GameFilePath(folder, kGameProgramName)) ==
        platform::PathKind::kRegular) {
      return folder;
    }
    platform::NativePath parent = ParentOf(folder);
    if (parent == folder) break;
    folder = std::move(parent);
  }
  return {};
}

platform::NativePath OfferedGameFolder(const platform::NativePath& named,
                                       const platform::NativePath& program_directory,
                                       const platform::NativePath& remembered) {
  if (!named.empty()) return named;
  if (platform::NativePath around = GameFolderAround(program_directory); !around.empty()) {
    return around;
  }
  return remembered;
}

}  // namespace assistant
