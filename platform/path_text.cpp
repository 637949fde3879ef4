// Path conversions shared by every system, through utfcpp.
#include "platform/path_text.h"

#include <iterator>

#include "utf8.h"

namespace platform {

// Unpaired surrogates become U+FFFD.
std::string ToDisplay(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    char32_t code = unit;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (high || low) {
      code = 0xFFFD;
    }
    utf8::append(code, std::back_inserter(out));
  }
  return out;
}

}  // namespace platform
