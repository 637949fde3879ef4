// Checking a source's address and building each key's address below it.
#include "repair/remote_url.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "repair/pack_manifest.h"

namespace repair {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char given) {
           return std::tolower(static_cast<unsigned char>(given)) == wanted;
         });
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Printable ASCII without space, each "%" followed by two hex digits.
bool IsCleanText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7f) return false;
    if (c == '%' && (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))) {
      return false;
    }
  }
  return true;
}

// host[:port]: letters, digits, "-", "." (or a bracketed IPv6 address), a port of digits.
bool IsPlainAuthority(std::string_view authority) {
  if (authority.empty()) return false;
  std::string_view host = authority;
  if (const std::size_t colon = authority.rfind(':');
      colon != std::string_view::npos && authority.back() != ']') {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(std::string(port)) > 65535) {
      return false;
    }
    host = authority.substr(0, colon);
  }
  if (host.empty()) return false;
  if (host.front() == '[') return host.back() == ']' && host.size() > 2;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
  });
}

std::string Decoded(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size() && IsHex(segment[i + 1]) &&
        IsHex(segment[i + 2])) {
      out += static_cast<char>(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
      i += 2;
    } else {
      out += segment[i];
    }
  }
  return out;
}

// A segment a server could take for a step out of the folder, even decoding it twice.
bool IsDangerousSegment(std::string_view segment) {
  const std::string once = Decoded(segment);
  const std::string twice = Decoded(once);
  for (const std::string& form : {once, twice}) {
    if (form == "." || form == ".." || form.find_first_of("/\\") != std::string::npos) return true;
  }
  return false;
}

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEncoded(std::string_view segment, std::string* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      *out += c;
    } else {
      *out += '%';
      *out += kDigits[byte >> 4];
      *out += kDigits[byte & 0x0f];
    }
  }
}

}  // namespace

bool LooksLikeUrl(std::string_view text) {
  const std::size_t mark = text.find("://");
  if (mark == std::string_view::npos || mark == 0) return false;
  return std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
         std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(mark), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' ||
                  c == '.';
         });
}

std::optional<SourceUrl> ParseSourceUrl(std::string_view text, UrlRefusal* refusal) {
  const auto refuse = [refusal](UrlRefusal why) {
    *refusal = why;
    return std::nullopt;
  };
  *refusal = UrlRefusal::kNone;
  if (StartsWithNoCase(text, kHttp)) return refuse(UrlRefusal::kPlainHttp);
  if (!StartsWithNoCase(text, kHttps)) return refuse(UrlRefusal::kOtherScheme);
  if (text.size() > kLongestSourceUrl || !IsCleanText(text)) return refuse(UrlRefusal::kBadText);
  if (text.find_first_of("?#") != std::string_view::npos) return refuse(UrlRefusal::kQuery);
  const std::string_view rest = text.substr(kHttps.size());
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  if (authority.find('@') != std::string_view::npos) return refuse(UrlRefusal::kCredentials);
  if (slash == std::string_view::npos || !IsPlainAuthority(authority)) {
    return refuse(UrlRefusal::kNoHost);
  }
  SourceUrl url;
  url.text = std::string(text);
  if (text.back() == '/') {
    url.kind = UrlKind::kFolder;
  } else if (text.size() > 4 && StartsWithNoCase(text.substr(text.size() - 4), ".zip")) {
    url.kind = UrlKind::kZip;
  } else {
    return refuse(UrlRefusal::kNotFolderOrZip);
  }
  return url;
}

std::optional<std::string> KeyUrl(const std::string& base, const std::u16string& key) {
  const std::optional<std::string> name = EntryNameOf(key);
  if (!name || !KeyOfEntryName(*name)) return std::nullopt;
  std::string url = base;
  std::size_t begin = 0;
  while (begin <= name->size()) {
    const std::size_t end = std::min(name->find('/', begin), name->size());
    const std::string_view segment = std::string_view(*name).substr(begin, end - begin);
    if (IsDangerousSegment(segment)) return std::nullopt;
    if (begin > 0) url += '/';
    AppendEncoded(segment, &url);
    begin = end + 1;
  }
  return url;
}

}  // namespace repair
