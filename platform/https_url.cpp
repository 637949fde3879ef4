// The system-independent parts of an HTTPS transfer: URL checks, redirect targets, range values.
#include "platform/https_url.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool IsPrintableAscii(char c) { return c > ' ' && c < 0x7f; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The scheme before "://" or ":" (lowered), when text starts with one: a letter, then letters,
// digits, "+", "-" or ".".
std::optional<std::string> SchemeOf(const std::string& text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return Lowered(text.substr(0, i));
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') break;
  }
  return std::nullopt;
}

// Digits alone, fitting 64 bits.
std::optional<std::uint64_t> Decimal(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsIpv6Literal(const std::string& host) {
  if (host.empty() || host.size() > 45) return false;
  for (const char c : host) {
    const bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return true;
}

// "host", "host:port", "[v6]" or "[v6]:port" into parsed; false when it is none of them.
bool TakeAuthority(const std::string& authority, HttpsUrl* parsed) {
  std::string port_text;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    parsed->host = authority.substr(1, close - 1);
    if (!IsIpv6Literal(parsed->host)) return false;
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return false;
    if (!rest.empty()) port_text = rest.substr(1);
    if (!rest.empty() && port_text.empty()) return false;
  } else {
    const std::size_t colon = authority.find(':');
    parsed->host = authority.substr(0, colon);
    if (!IsHostName(parsed->host)) return false;
    if (colon != std::string::npos) {
      port_text = authority.substr(colon + 1);
      if (port_text.empty()) return false;
    }
  }
  if (port_text.empty()) return true;
  const std::optional<std::uint64_t> port = Decimal(port_text);
  if (!port || *port == 0 || *port > 65535) return false;
  parsed->port = static_cast<std::uint16_t>(*port);
  return true;
}

}  // namespace

ErrorCode ParseHttpsUrl(const std::string& url, HttpsUrl* parsed) {
  const std::optional<std::string> scheme = SchemeOf(url);
  if (!scheme) return EINVAL;
  if (*scheme != "https") return kErrorNotHttps;
  constexpr std::size_t kPrefix = sizeof("https://") - 1;
  if (url.compare(scheme->size(), 3, "://") != 0) return EINVAL;
  for (const char c : url) {
    if (!IsPrintableAscii(c) || c == '#') return EINVAL;
  }
  const std::size_t path_start = url.find_first_of("/?", kPrefix);
  const std::string authority = url.substr(kPrefix, path_start - kPrefix);
  HttpsUrl result;
  if (!TakeAuthority(authority, &result)) return EINVAL;
  result.path = path_start == std::string::npos ? "/" : url.substr(path_start);
  if (result.path[0] == '?') result.path.insert(0, "/");
  *parsed = std::move(result);
  return 0;
}

std::string RedirectTarget(const std::string& base, const std::string& location) {
  if (location.empty()) return {};
  if (SchemeOf(location)) return location;
  const std::optional<std::string> base_scheme = SchemeOf(base);
  const std::size_t scheme_end = base_scheme ? base_scheme->size() + 1 : 0;
  if (location.compare(0, 2, "//") == 0) return base.substr(0, scheme_end) + location;
  const std::size_t authority_end = base.find_first_of("/?", scheme_end + 2);
  const std::string origin = base.substr(0, authority_end);
  if (location[0] == '/') return origin + location;
  std::string path = authority_end == std::string::npos ? "/" : base.substr(authority_end);
  path = path.substr(0, path.find('?'));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::string RangeValue(std::uint64_t first_byte, const std::optional<std::uint64_t>& byte_count) {
  if (byte_count) {
    if (*byte_count == 0) return {};
    const std::uint64_t last =
        *byte_count - 1 > UINT64_MAX - first_byte ? UINT64_MAX : first_byte + (*byte_count - 1);
    return "bytes=" + std::to_string(first_byte) + "-" + std::to_string(last);
  }
  if (first_byte == 0) return {};
  return "bytes=" + std::to_string(first_byte) + "-";
}

bool ParseContentRange(const std::string& value, ContentRange* range) {
  constexpr char kUnit[] = "bytes ";
  if (Lowered(value.substr(0, sizeof(kUnit) - 1)) != kUnit) return false;
  const std::string rest = value.substr(sizeof(kUnit) - 1);
  const std::size_t dash = rest.find('-');
  const std::size_t slash = rest.find('/');
  if (dash == std::string::npos || slash == std::string::npos || slash < dash) return false;
  const std::optional<std::uint64_t> first = Decimal(rest.substr(0, dash));
  const std::optional<std::uint64_t> last = Decimal(rest.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return false;
  ContentRange result{*first, *last, std::nullopt};
  const std::string total = rest.substr(slash + 1);
  if (total != "*") {
    result.total = Decimal(total);
    if (!result.total || *result.total <= *last) return false;
  }
  *range = result;
  return true;
}

std::optional<std::uint64_t> ParseContentLength(const std::string& value) { return Decimal(value); }

const char* TransferErrorText(ErrorCode error) {
  switch (error) {
    case kErrorNotHttps:
      return "Not an https:// address";
    case kErrorCertificateRejected:
      return "The server's certificate was not accepted";
    case kErrorRedirectRefused:
      return "Redirected to an address that is not https://";
    case kErrorTooManyRedirects:
      return "Too many redirects";
    // glibc's texts, for the C library of Windows, which has none for these.
    case ETIMEDOUT:
      return "Connection timed out";
    case ECONNREFUSED:
      return "Connection refused";
    case EHOSTUNREACH:
      return "No route to host";
    case ECONNRESET:
      return "Connection reset by peer";
    case ECANCELED:
      return "Operation canceled";
    case EPROTO:
      return "Protocol error";
    default:
      return nullptr;
  }
}

}  // namespace platform
