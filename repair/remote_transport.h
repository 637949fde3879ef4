// How a repair reaches a server: one streamed GET, injected, so that the core downloads through
// the platform's HTTPS (https_transport.cpp) and its tests through a server kept in memory. The
// shape is platform::HttpsGet's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace repair {

struct RemoteRequest {
  std::string url;                          // "https://host[:port]/path", percent-encoded
  std::uint64_t first_byte = 0;             // > 0 or byte_count set: a range is asked for
  std::optional<std::uint64_t> byte_count;  // the range's length; none: to the end
  // From the start, to the end, asked as a range all the same: the answer's Content-Range then
  // tells the size, checked against its Content-Length, with no question asked before.
  bool range_from_start = false;
  platform::NativePath ca_file;  // PEM CA trusted instead of the system's store
  std::uint32_t connect_timeout_seconds = 15;
  std::uint32_t stall_timeout_seconds = 30;
  std::uint64_t most_body_bytes = UINT64_MAX;  // a longer body is cut and the transfer fails
};

struct RemoteResponse {
  int status = 0;                           // the final HTTP status; 0 when none arrived
  std::optional<std::uint64_t> total_size;  // the whole resource's size, as the server says
  std::uint64_t first_byte = 0;             // where the body starts in the resource
};

// Takes a piece of the body as it arrives; false stops the transfer (ECANCELED).
using BodySink = std::function<bool(const char* bytes, std::size_t count)>;

// Delivers the body of a status below 300 to on_body in pieces, response's fields set before the
// first piece; ok, or the transport's failure (timed out, refused, certificate, body too long).
// An HTTP status is no failure: response carries it.
using RemoteTransport = std::function<platform::Error(
    const RemoteRequest& request, RemoteResponse* response, const BodySink& on_body)>;

// The platform's HTTPS GET; in a build without it, a transport whose every request fails
// (kNoTransport).
RemoteTransport HttpsTransport();

// Causes of a download's failure that no system call gives, beside the system's error numbers.
enum RemoteError : platform::ErrorCode {
  kServerRefused = -1201,     // the server answered with a status that offers no file (4xx)
  kServerFailing = -1202,     // the server kept answering 5xx
  kRangeNotHonoured = -1203,  // a range of an archive was asked for and other bytes came
  kBodyTooLong = -1204,       // the server sent more bytes than the file or its claim holds
  kBodyCutShort = -1205,      // the transfer ended before the bytes the server announced
  kBadSizeClaim = -1206,      // the server's size is past what the repair takes for one file
  kNoTransport = -1207,       // this build has no HTTPS GET to download with
};

}  // namespace repair
