// Path conversions through utfcpp; wchar_t is UTF-16 on Windows and UTF-32 elsewhere.
#include "platform/path_text.h"

#include <iterator>

#include "utf8.h"

namespace platform {
namespace {

std::string Utf16ToUtf8Lossy(const std::u16string& text) {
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

}  // namespace

#ifdef _WIN32

std::optional<std::u16string> ToUtf16(const NativePath& path) {
  return std::u16string(path.begin(), path.end());
}
std::optional<NativePath> FromUtf16(const std::u16string& text) {
  return NativePath(text.begin(), text.end());
}
std::string ToDisplay(const NativePath& path) {
  return Utf16ToUtf8Lossy(std::u16string(path.begin(), path.end()));
}
NativePath FromUtf8(const std::string& text) {
  std::string valid = utf8::replace_invalid(text);
  std::u16string wide = utf8::utf8to16(valid);
  return NativePath(wide.begin(), wide.end());
}
NativePath FromLatin1(const std::string& bytes) {
  NativePath out;
  // Byte values are their own code points; char is signed, so go through unsigned char.
  for (unsigned char byte : bytes) out.push_back(static_cast<wchar_t>(byte));
  return out;
}

#else

std::optional<std::u16string> ToUtf16(const NativePath& path) {
  if (!utf8::is_valid(path.begin(), path.end())) return std::nullopt;
  return utf8::utf8to16(path);
}
std::optional<NativePath> FromUtf16(const std::u16string& text) {
  try {
    return utf8::utf16to8(text);
  } catch (const utf8::exception&) {
    return std::nullopt;
  }
}
std::string ToDisplay(const NativePath& path) { return utf8::replace_invalid(path); }
NativePath FromUtf8(const std::string& text) { return text; }
NativePath FromLatin1(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) utf8::append(char32_t{byte}, std::back_inserter(out));
  return out;
}

#endif

std::string ToDisplay(const std::u16string& text) { return Utf16ToUtf8Lossy(text); }

}  // namespace platform
