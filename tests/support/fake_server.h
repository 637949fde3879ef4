// A server kept in memory for the repair's downloads: resources by address, served in pieces as
// HTTPS GET would (ranges, statuses, a body cut at most_body_bytes), with the ways a real server
// misbehaves (ignoring ranges, lying about sizes, failing midway) switched on per resource. It
// counts what it served, so that a test sees how much a repair downloaded.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "repair/remote_transport.h"

struct FakeResource {
  std::string bytes;
  bool ignores_ranges = false;  // every request answered 200 with the whole
  std::string extra;            // sent after the bytes though not counted in the size it says
  int status = 200;             // another status answers every request (404, 403)
  // After the first `healthy` requests, the next `failures` fail: with failure_status when it is
  // set (503), else with the transport error failure after at most cut_after bytes of the body.
  int healthy = 0;
  int failures = 0;
  int failure_status = 0;
  platform::ErrorCode failure = ETIMEDOUT;
  std::uint64_t cut_after = 0;
};

class FakeServer {
 public:
  void Put(const std::string& url, FakeResource resource) {
    m_resources[url] = std::move(resource);
  }
  // A transport that answers from this server (which must outlive it).
  repair::RemoteTransport Transport();

  std::vector<repair::RemoteRequest> requests;
  std::uint64_t bytes_served = 0;

 private:
  platform::Error Answer(const repair::RemoteRequest& request, repair::RemoteResponse* response,
                         const repair::BodySink& on_body);
  std::map<std::string, FakeResource> m_resources;
};
