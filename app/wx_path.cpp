// Native paths and wx strings meet through the wide text both sides know.
#include "app/wx_path.h"

#include "platform/path_text.h"

platform::NativePath ToNative(const wxString& path) {
  return platform::FromWide(path.ToStdWstring());
}

wxString FromNative(const platform::NativePath& path) { return wxString(platform::ToWide(path)); }

wxString FromUtf16(const std::u16string& text) {
  return wxString::FromUTF8(platform::ToDisplay(text));
}
