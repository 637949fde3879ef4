// Path conversions where a native path is bytes, normally UTF-8, and wchar_t is UTF-32.
#include <algorithm>
#include <iterator>

#include "platform/path_text.h"
#include "utf8.h"

namespace platform {

namespace {

// Most paths are ASCII alone, and need neither the check nor the decoding of every byte.
bool IsAscii(const NativePath& path) {
  return std::all_of(path.begin(), path.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::u16string> ToUtf16(const NativePath& path) {
  if (IsAscii(path)) return std::u16string(path.begin(), path.end());
  if (!utf8::is_valid(path.begin(), path.end())) return std::nullopt;
  return utf8::utf8to16(path);
}

std::optional<NativePath> FromUtf16(const std::u16string& text) {
  if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
    return NativePath(text.begin(), text.end());
  }
  try {
    return utf8::utf16to8(text);
  } catch (const utf8::exception&) {
    return std::nullopt;
  }
}

std::string ToDisplay(const NativePath& path) {
  return IsAscii(path) ? path : utf8::replace_invalid(path);
}

// "/" is the one separator here, so the display form already reads as one path.
std::string ToUserPath(const NativePath& path) { return ToDisplay(path); }

NativePath FromUtf8(const std::string& text) { return text; }

NativePath FromLatin1(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) utf8::append(char32_t{byte}, std::back_inserter(out));
  return out;
}

std::wstring ToWide(const NativePath& path) {
  const std::string valid = utf8::replace_invalid(path);
  std::wstring out;
  utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

NativePath FromWide(const std::wstring& text) {
  std::string out;
  for (wchar_t unit : text) {
    const auto code = static_cast<char32_t>(unit);
    const bool valid = code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
    utf8::append(valid ? code : char32_t{0xFFFD}, std::back_inserter(out));
  }
  return out;
}

bool BackslashSeparatesFolders() { return false; }

}  // namespace platform
