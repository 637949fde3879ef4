// Path conversions where a native path is UTF-16 (wchar_t), exactly as the system holds it.
#include "platform/path_text.h"
#include "utf8.h"

namespace platform {

std::optional<std::u16string> ToUtf16(const NativePath& path) {
  return std::u16string(path.begin(), path.end());
}

std::optional<NativePath> FromUtf16(const std::u16string& text) {
  return NativePath(text.begin(), text.end());
}

std::string ToDisplay(const NativePath& path) {
  return ToDisplay(std::u16string(path.begin(), path.end()));
}

// Windows takes both separators, but people read and paste its own.
namespace {

// Whether the text is an address ("https://host/key", as a failure names a server's file): a
// scheme of two letters or more before "://", which no Windows path has (a drive is one letter).
bool IsAddress(const NativePath& text) {
  const std::size_t colon = text.find(L"://");
  if (colon == NativePath::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const wchar_t unit = text[i];
    if (!((unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z'))) return false;
  }
  return true;
}

}  // namespace

std::string ToUserPath(const NativePath& path) {
  if (IsAddress(path)) return ToDisplay(path);  // its slashes are the address's own
  NativePath windows = path;
  for (wchar_t& unit : windows) {
    if (unit == L'/') unit = L'\\';
  }
  return ToDisplay(windows);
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

std::wstring ToWide(const NativePath& path) { return path; }

NativePath FromWide(const std::wstring& text) { return text; }

bool BackslashSeparatesFolders() { return true; }

}  // namespace platform
