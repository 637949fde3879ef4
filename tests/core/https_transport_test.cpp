// The repair's transport over the platform's HTTPS GET against the tests' server: the response's
// head (status, where the range starts, the size) is known when the first piece of the body
// reaches the sink, as the download's judgement of a range needs.
#include <gtest/gtest.h>

#include <string>

#include "repair/remote_transport.h"
#include "support/https_server.h"

namespace {

struct Seen {
  repair::RemoteResponse at_first_piece;
  std::string body;
};

class HttpsTransport : public HttpsServerTest {};

TEST_F(HttpsTransport, TheResponsesHeadIsSetBeforeTheFirstPiece) {
  server().Serve("transport/file.bin", std::string(5000, 'x') + std::string(5000, 'y'));
  struct Case {
    std::uint64_t first_byte;
    int status;
  };
  for (const Case& c : {Case{0, 200}, Case{6000, 206}}) {
    repair::RemoteRequest request;
    request.url = server().Url("/files/transport/file.bin");
    request.first_byte = c.first_byte;
    request.ca_file = server().CaFile();
    repair::RemoteResponse response;
    Seen seen;
    const platform::Error error =
        repair::HttpsTransport()(request, &response, [&](const char* bytes, std::size_t count) {
          if (seen.body.empty()) seen.at_first_piece = response;
          seen.body.append(bytes, count);
          return true;
        });
    ASSERT_TRUE(error.ok()) << error.code();
    EXPECT_EQ(seen.at_first_piece.status, c.status);
    EXPECT_EQ(seen.at_first_piece.first_byte, c.first_byte);
    EXPECT_EQ(seen.at_first_piece.total_size, 10000u);
    EXPECT_EQ(seen.body.size(), 10000u - c.first_byte);
    EXPECT_EQ(response.status, c.status);
  }
}

}  // namespace
