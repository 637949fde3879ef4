// Inside platform/ only: one HTTPS request and its response, as each system's back end makes it
// (https_posix.cpp with libcurl, https_win32.cpp with WinHTTP), behind the shared front of
// https_get.cpp, which checks the URLs, follows redirects and judges the headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/https_url.h"
#include "platform/platform.h"

namespace platform::backend {

// What the back end is asked for: one GET of url, no redirect followed.
struct HttpsCall {
  std::string url_text;  // the whole URL, as checked
  HttpsUrl url;          // the same, taken apart
  std::string range;     // the Range header's value ("bytes=F-L"); empty: none sent
  std::string ca_pem;    // the PEM text of the one CA to trust; empty: the system's store
  std::uint32_t connect_timeout_seconds = 15;
  std::uint32_t stall_timeout_seconds = 30;
};

// The headers of the response, as far as the front needs them; each value bounded.
struct HttpsHeaders {
  int status = 0;
  std::optional<std::string> location;
  std::optional<std::string> content_length;
  std::optional<std::string> content_range;
};

// The longest header value kept, and the most bytes of headers a response may have; a response
// past either breaks the protocol (EPROTO).
inline constexpr std::size_t kMostHeaderValue = 8192;
inline constexpr std::size_t kMostHeaderBytes = std::size_t{64} << 10;

// Sends the call and hands on_headers the response's headers once they are in, before any body
// byte; on_headers returning false ends the transfer there without a body (0 is returned). Then
// on_body gets the body in pieces; on_body returning false stops the transfer: ECANCELED. No body
// byte for stall_timeout_seconds (waiting for the headers counts too) is ETIMEDOUT. Returns 0 or
// the cause (the errno values and kError* constants of platform.h).
ErrorCode HttpsExchange(const HttpsCall& call,
                        const std::function<bool(const HttpsHeaders& headers)>& on_headers,
                        const std::function<bool(const char* bytes, std::size_t count)>& on_body);

}  // namespace platform::backend
