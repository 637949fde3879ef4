// The in-memory server's answers.
#include "support/fake_server.h"

#include <algorithm>

namespace {

constexpr std::size_t kPiece = 4096;

// Delivers body in pieces, cut at most bytes (EFBIG, as HTTPS GET does) or at the sink's word.
platform::Error Deliver(const std::string& body, std::uint64_t most, std::uint64_t* served,
                        const repair::BodySink& on_body) {
  const std::uint64_t count = std::min<std::uint64_t>(body.size(), most);
  for (std::uint64_t at = 0; at < count; at += kPiece) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, count - at));
    *served += size;
    if (!on_body(body.data() + at, size)) return platform::Error(ECANCELED);
  }
  return count < body.size() ? platform::Error(EFBIG) : platform::Error();
}

}  // namespace

repair::RemoteTransport FakeServer::Transport() {
  return [this](const repair::RemoteRequest& request, repair::RemoteResponse* response,
                const repair::BodySink& on_body) { return Answer(request, response, on_body); };
}

platform::Error FakeServer::Answer(const repair::RemoteRequest& request,
                                   repair::RemoteResponse* response,
                                   const repair::BodySink& on_body) {
  requests.push_back(request);
  const auto found = m_resources.find(request.url);
  if (found == m_resources.end()) {
    response->status = 404;
    return {};
  }
  FakeResource& resource = found->second;
  const std::uint64_t size = resource.bytes.size();
  bool failing = false;
  if (resource.healthy > 0) {
    --resource.healthy;
  } else if (resource.failures > 0) {
    --resource.failures;
    failing = true;
  }
  if (failing && resource.failure_status != 0) {
    response->status = resource.failure_status;
    return {};
  }
  if (resource.status != 200) {
    response->status = resource.status;
    return {};
  }
  const bool ranged =
      request.first_byte > 0 || request.byte_count.has_value() || request.range_from_start;
  std::string body;
  if (ranged && !resource.ignores_ranges) {
    if (request.first_byte >= size) {
      response->status = 416;
      response->total_size = size;
      return {};
    }
    response->status = 206;
    response->first_byte = request.first_byte;
    body = resource.bytes.substr(request.first_byte,
                                 request.byte_count ? *request.byte_count : std::string::npos);
  } else {
    response->status = 200;
    body = resource.bytes;
  }
  response->total_size = size;
  body += resource.extra;
  if (failing) {
    Deliver(body.substr(0, std::min<std::uint64_t>(resource.cut_after, body.size())),
            request.most_body_bytes, &bytes_served, on_body);
    return platform::Error(resource.failure);
  }
  return Deliver(body, request.most_body_bytes, &bytes_served, on_body);
}
