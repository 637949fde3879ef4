// UTF-8 form of the texts for the command line.
#include "resources/texts.h"

#include <iterator>

#include "utf8.h"

namespace texts {

std::string Utf8(std::wstring_view text) {
  std::string out;
  if constexpr (sizeof(wchar_t) == 2) {
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
  } else {
    utf8::utf32to8(text.begin(), text.end(), std::back_inserter(out));
  }
  return out;
}

}  // namespace texts
