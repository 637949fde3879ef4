// Native paths are UTF-16 on Windows and UTF-8 bytes elsewhere.
#include "app/wx_path.h"

#include "platform/path_text.h"

#ifdef _WIN32
platform::NativePath ToNative(const wxString& path) { return path.ToStdWstring(); }
wxString FromNative(const platform::NativePath& path) { return wxString(path); }
#else
platform::NativePath ToNative(const wxString& path) {
  const wxScopedCharBuffer utf8 = path.utf8_str();
  return platform::NativePath(utf8.data(), utf8.length());
}
wxString FromNative(const platform::NativePath& path) {
  return wxString::FromUTF8(platform::ToDisplay(path));
}
#endif

wxString FromUtf16(const std::u16string& text) {
  return wxString::FromUTF8(platform::ToDisplay(text));
}
