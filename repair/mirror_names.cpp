// The names a folder mirror may hold.
#include "repair/mirror_names.h"

#include "platform/path_text.h"

namespace repair {

namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

namespace {

// The names Windows keeps for devices, whatever follows a dot: "NUL.txt" is NUL there.
bool IsDeviceName(const std::u16string& name) {
  const std::u16string stem = name.substr(0, name.find(u'.'));
  for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (SameIgnoringCase(stem, device)) return true;
  }
  if (stem.size() != 4 || stem[3] < u'0' || stem[3] > u'9') return false;
  return SameIgnoringCase(stem.substr(0, 3), u"COM") || SameIgnoringCase(stem.substr(0, 3), u"LPT");
}

// Whether text is whole UTF-16: every high surrogate followed by a low one, no low one alone (a
// mirror's path must be UTF-8 on the web server, whatever Windows' names allow).
bool IsWholeText(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

bool IsPlainName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u".." || IsDeviceName(name)) return false;
  for (const char16_t c : name) {
    if (c < 0x20 || c == 0x7f || c == u'\\' || c == u':') return false;
  }
  return IsWholeText(name);
}

}  // namespace

bool IsPublishableKey(const std::u16string& key) {
  if (key.size() < 2 || key[0] != u'/') return false;
  for (std::size_t start = 1;;) {
    const std::size_t slash = key.find(u'/', start);
    if (!IsPlainName(key.substr(start, slash - start))) return false;
    if (slash == std::u16string::npos) return platform::FromUtf16(key).has_value();
    start = slash + 1;
  }
}

}  // namespace repair
