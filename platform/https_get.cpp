// The shared front of HttpsGet: the URL's checks, the CA file, the redirects followed only to
// https://, and what the headers allow, the same on every system; each system's back end
// (https_exchange.h) makes one request at a time.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/https_exchange.h"
#include "platform/https_url.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr int kMostRedirects = 5;
// A CA file holds a certificate or a few; anything larger is not one.
constexpr std::size_t kMostCaFileBytes = 1U << 20;

// The URL as the path an Error names: it is ASCII (anything else is refused), so each byte is one
// character on every system.
NativePath UrlAsPath(const std::string& url) {
  NativePath path;
  for (const char c : url) path.push_back(static_cast<NativeChar>(static_cast<unsigned char>(c)));
  return path;
}

// The PEM text of the CA file, bounded; the error names the file.
Error ReadCaFile(const NativePath& ca_file, std::string* pem) {
  Error error;
  File file = OpenForReading(ca_file, &error);
  if (!file) return error;
  std::string text(kMostCaFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const std::size_t count = file.Read(&text[filled], text.size() - filled, &error);
    if (!error.ok()) return error;
    if (count == 0) break;
    filled += count;
  }
  text.resize(filled);
  if (filled > kMostCaFileBytes) return Error(EFBIG, ca_file);
  if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return Error(EINVAL, ca_file);
  *pem = std::move(text);
  return {};
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request's judgement of its headers and the bytes of its body.
struct Transfer {
  const HttpsRequest& request;
  HttpsResponse* response;
  std::optional<std::string> location;  // a redirect's, not yet followed
  std::optional<std::uint64_t> expected_bytes;
  std::uint64_t delivered = 0;
  ErrorCode header_error = 0;
  bool over_long = false;

  // Whether the body is to be delivered; header_error says why not when the headers break HTTP.
  bool Judge(const backend::HttpsHeaders& headers) {
    response->status = headers.status;
    if (IsRedirect(headers.status) && headers.location) {
      location = headers.location;
      return false;
    }
    if (headers.status >= 300) return false;
    std::optional<std::uint64_t> length;
    if (headers.content_length) {
      length = ParseContentLength(*headers.content_length);
      if (!length) return Refuse(EPROTO);
    }
    if (headers.status == 206) {
      ContentRange range;
      if (!headers.content_range || !ParseContentRange(*headers.content_range, &range)) {
        return Refuse(EPROTO);
      }
      expected_bytes = range.last - range.first + 1;
      if (length && *length != *expected_bytes) return Refuse(EPROTO);
      response->first_byte = range.first;
      response->total_size = range.total;
    } else {
      expected_bytes = length;
      response->total_size = length;
    }
    if (expected_bytes && *expected_bytes > request.most_body_bytes) return Refuse(EFBIG);
    return true;
  }

  bool Refuse(ErrorCode cause) {
    header_error = cause;
    return false;
  }

  // Passes a piece on, cut where it would pass most_body_bytes.
  bool Deliver(const std::function<bool(const char*, std::size_t)>& on_body, const char* bytes,
               std::size_t count) {
    const std::uint64_t room = request.most_body_bytes - delivered;
    if (count > room) {
      over_long = true;
      if (room > 0) on_body(bytes, static_cast<std::size_t>(room));
      delivered += room;
      return false;
    }
    delivered += count;
    return on_body(bytes, count);
  }

  // The cause of the finished exchange, given the back end's.
  ErrorCode Outcome(ErrorCode exchange) const {
    if (over_long) return EFBIG;
    if (exchange != 0) return exchange;
    if (header_error != 0) return header_error;
    // A body that ended before its announced length is a connection closed midway.
    if (!location && response->status < 300 && expected_bytes && delivered < *expected_bytes) {
      return ECONNRESET;
    }
    return 0;
  }
};

}  // namespace

Error HttpsGet(const HttpsRequest& request, HttpsResponse* response,
               const std::function<bool(const char* bytes, std::size_t count)>& on_body) {
  *response = {};
  const NativePath url_path = UrlAsPath(request.url);
  backend::HttpsCall call;
  call.url_text = request.url;
  if (const ErrorCode code = ParseHttpsUrl(request.url, &call.url); code != 0) {
    return Error(code, url_path);
  }
  if (request.byte_count && *request.byte_count == 0) return Error(EINVAL, url_path);
  if (!request.ca_file.empty()) {
    if (Error error = ReadCaFile(request.ca_file, &call.ca_pem); !error.ok()) return error;
  }
  call.range = RangeValue(request.first_byte, request.byte_count);
  if (call.range.empty() && request.range_from_start) call.range = "bytes=0-";
  call.connect_timeout_seconds = request.connect_timeout_seconds;
  call.stall_timeout_seconds = request.stall_timeout_seconds;
  for (int redirects = 0;; ++redirects) {
    *response = {};
    Transfer transfer{request, response, {}, {}, 0, 0, false};
    const ErrorCode exchange = backend::HttpsExchange(
        call, [&](const backend::HttpsHeaders& headers) { return transfer.Judge(headers); },
        [&](const char* bytes, std::size_t count) {
          return transfer.Deliver(on_body, bytes, count);
        });
    if (const ErrorCode code = transfer.Outcome(exchange); code != 0) return Error(code, url_path);
    if (!transfer.location) return {};
    if (redirects == kMostRedirects) return Error(kErrorTooManyRedirects, url_path);
    call.url_text = RedirectTarget(call.url_text, *transfer.location);
    if (ParseHttpsUrl(call.url_text, &call.url) != 0) return Error(kErrorRedirectRefused, url_path);
  }
}

}  // namespace platform
