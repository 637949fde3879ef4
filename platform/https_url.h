// Inside platform/ only: the parts of an HTTPS transfer that do not depend on the system, shared
// by both back ends (https_posix.cpp with libcurl, https_win32.cpp with WinHTTP): the URL's
// checks, redirects' targets, the Range header and the Content-Range and Content-Length values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// An https:// URL taken apart: host as written (a bracketed IPv6 literal without its brackets),
// the port (443 when none is written) and the path with its query ("/" when none is written).
struct HttpsUrl {
  std::string host;
  std::uint16_t port = 443;
  std::string path;
};

// Takes url apart: 0, kErrorNotHttps for any other scheme (http://, file://, ...), or EINVAL for
// what is no "https://host[:port][/path]": no host, a port that is no number from 1 to 65535,
// user information ("user@"), a fragment, or anything but printable ASCII (a URL arrives already
// percent-encoded, so spaces, controls and other bytes are refused rather than sent).
ErrorCode ParseHttpsUrl(const std::string& url, HttpsUrl* parsed);

// The URL a redirect's Location leads to from base (an absolute URL, a path from the host's
// root "/x", or a path relative to base's folder "x"); "" when location is empty. The target's
// scheme is not checked here: ParseHttpsUrl refuses what is no https.
std::string RedirectTarget(const std::string& base, const std::string& location);

// The Range header's value for first_byte and byte_count: "bytes=F-L" or "bytes=F-" (to the
// end); "" when the whole resource is asked for. A zero byte_count asks for nothing and is "".
std::string RangeValue(std::uint64_t first_byte, const std::optional<std::uint64_t>& byte_count);

// A 206's Content-Range, "bytes F-L/T" or "bytes F-L/*": false for anything else or when L < F
// or T <= L.
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
};
bool ParseContentRange(const std::string& value, ContentRange* range);

// A Content-Length value: decimal digits alone, fitting 64 bits; nothing for anything else.
std::optional<std::uint64_t> ParseContentLength(const std::string& value);

// The texts of the transfer's causes that errno has no value for (kErrorNotHttps, ...), and of
// the network errno values the Windows C library has no text for; nullptr for any other code.
const char* TransferErrorText(ErrorCode error);

}  // namespace platform
