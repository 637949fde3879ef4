// One HTTPS GET against the tests' server (support/https_server.h): whole files and ranges, the
// statuses, whose CA is trusted, the URLs and redirects refused, and the transfers that must fail
// (stalled, closed midway, too long, stopped), each with the cause the caller acts on.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "support/https_server.h"

namespace {

using platform::Error;
using platform::HttpsRequest;
using platform::HttpsResponse;

struct Fetched {
  Error error;
  HttpsResponse response;
  std::string body;
  int pieces = 0;
};

Fetched Fetch(const HttpsRequest& request, int stop_after_pieces = -1) {
  Fetched fetched;
  fetched.error =
      platform::HttpsGet(request, &fetched.response, [&](const char* bytes, std::size_t count) {
        fetched.body.append(bytes, count);
        return ++fetched.pieces != stop_after_pieces;
      });
  return fetched;
}

// Bytes that differ at every offset within a period longer than any range asked for.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

platform::NativePath UrlPath(const std::string& url) {
  return platform::NativePath(url.begin(), url.end());
}

class HttpsGet : public HttpsServerTest {
 protected:
  static void SetUpTestSuite() {
    HttpsServerTest::SetUpTestSuite();
    if (!server().running()) return;
    server().Serve("data.bin", Pattern(kSize));
    server().Serve("big.bin", Pattern(1 << 20));
    server().Serve("sub dir/small.txt", "small file\n");
    server().Serve("small.txt", "small file\n");
    server().Serve("three.txt", "abc");
  }

  HttpsRequest Request(const std::string& path) const {
    HttpsRequest request;
    request.url = server().Url(path);
    request.ca_file = server().CaFile();
    request.stall_timeout_seconds = 2;
    return request;
  }

  static constexpr std::size_t kSize = 100000;
};

TEST_F(HttpsGet, WholeFilesAndRangesArriveWithWhereTheyStart) {
  struct Case {
    std::uint64_t first_byte;
    std::optional<std::uint64_t> byte_count;
    int status;
  };
  const Case cases[] = {{0, std::nullopt, 200},
                        {0, 10, 206},
                        {99990, std::nullopt, 206},
                        {12345, 54321, 206},
                        {99999, 1, 206}};
  const std::string whole = Pattern(kSize);
  for (const Case& c : cases) {
    HttpsRequest request = Request("/files/data.bin");
    request.first_byte = c.first_byte;
    request.byte_count = c.byte_count;
    const Fetched fetched = Fetch(request);
    const std::string label = std::to_string(c.first_byte);
    ASSERT_TRUE(fetched.error.ok()) << label << ": " << platform::ErrorText(fetched.error.code());
    EXPECT_EQ(fetched.response.status, c.status) << label;
    EXPECT_EQ(fetched.response.total_size, kSize) << label;
    EXPECT_EQ(fetched.response.first_byte, c.first_byte) << label;
    EXPECT_EQ(fetched.body, whole.substr(c.first_byte, c.byte_count.value_or(kSize))) << label;
  }
  const Fetched big = Fetch(Request("/files/big.bin"));
  ASSERT_TRUE(big.error.ok());
  EXPECT_EQ(big.body, Pattern(1 << 20));
  EXPECT_GT(big.pieces, 1) << "the body is handed on as it arrives, not whole";
  const Fetched spaced = Fetch(Request("/files/sub%20dir/small.txt"));
  EXPECT_EQ(spaced.body, "small file\n") << "a percent-encoded path is sent as it is";
}

TEST_F(HttpsGet, AnHttpStatusIsAnAnswerWithoutItsBody) {
  struct Case {
    const char* path;
    std::uint64_t first_byte;
    int status;
  };
  const Case cases[] = {{"/files/missing.bin", 0, 404},
                        {"/status/500", 0, 500},
                        {"/files/data.bin", kSize + 5, 416},
                        {"/redirect-to-nowhere", 0, 404}};
  for (const Case& c : cases) {
    HttpsRequest request = Request(c.path);
    request.first_byte = c.first_byte;
    const Fetched fetched = Fetch(request);
    EXPECT_TRUE(fetched.error.ok()) << c.path << ": " << platform::ErrorText(fetched.error.code());
    EXPECT_EQ(fetched.response.status, c.status) << c.path;
    EXPECT_EQ(fetched.body, "") << c.path << ": the body of an error status is not delivered";
  }
}

TEST_F(HttpsGet, OnlyTheGivenCaIsTrustedOrElseTheSystemsStore) {
  HttpsRequest request = Request("/files/sub%20dir/small.txt");
  EXPECT_TRUE(Fetch(request).error.ok());
  request.ca_file = server().OtherCaFile();
  const Fetched other = Fetch(request);
  EXPECT_EQ(other.error, Error(platform::kErrorCertificateRejected, UrlPath(request.url)))
      << platform::ErrorText(other.error.code());
  EXPECT_EQ(other.body, "");
  request.ca_file.clear();
  EXPECT_EQ(Fetch(request).error.code(), platform::kErrorCertificateRejected)
      << "the system's store does not know the test CA";
  // The server's certificate names 127.0.0.1 alone: reached by another name, it is refused.
  request = Request("/files/sub%20dir/small.txt");
  request.url.replace(request.url.find("127.0.0.1"), 9, "localhost");
  EXPECT_EQ(Fetch(request).error.code(), platform::kErrorCertificateRejected);
}

TEST_F(HttpsGet, ACaFileThatIsNoneIsItsOwnError) {
  HttpsRequest request = Request("/files/sub%20dir/small.txt");
  request.ca_file = server().CaFile() + ".missing";
  EXPECT_EQ(Fetch(request).error, Error(ENOENT, request.ca_file));
  request.ca_file = server().CaFile();
  request.ca_file.replace(request.ca_file.size() - 6, 6, TAVRIN_NATIVE("ca.key"));
  EXPECT_EQ(Fetch(request).error, Error(EINVAL, request.ca_file)) << "a key, no certificate";
}

TEST_F(HttpsGet, UrlsAndRedirectsLeavingHttpsAreRefused) {
  const std::string port_part = server().Url("").substr(std::string("https://").size());
  const std::string http = "http://" + port_part + "/files/data.bin";
  struct Case {
    std::string url;
    platform::ErrorCode cause;
  };
  const Case cases[] = {
      {http, platform::kErrorNotHttps},
      {"file:///etc/passwd", platform::kErrorNotHttps},
      {"https://" + port_part + "/files/a b", EINVAL},
      {server().Url("/redirect?to=") + http, platform::kErrorRedirectRefused},
      {server().Url("/redirect?to=file:///etc/passwd"), platform::kErrorRedirectRefused},
      {server().Url("/redirect?to=https://" + port_part + "/files/a%20b"),
       platform::kErrorRedirectRefused},
      {server().Url("/redirect-loop"), platform::kErrorTooManyRedirects},
  };
  for (const Case& c : cases) {
    HttpsRequest request = Request("/");
    request.url = c.url;
    const Fetched fetched = Fetch(request);
    // Only the request's own URL is named, whatever a redirect said.
    EXPECT_EQ(fetched.error, Error(c.cause, UrlPath(c.url)))
        << c.url << ": " << platform::ErrorText(fetched.error.code());
    EXPECT_EQ(fetched.body, "") << c.url;
  }
}

TEST_F(HttpsGet, RedirectsToHttpsAreFollowed) {
  const std::string port_part = server().Url("").substr(std::string("https://").size());
  for (const std::string& location :
       {std::string("/files/small.txt"), "https://" + port_part + "/files/small.txt",
        std::string("files/small.txt")}) {
    HttpsRequest request = Request("/redirect?to=" + location);
    const Fetched fetched = Fetch(request);
    ASSERT_TRUE(fetched.error.ok())
        << location << ": " << platform::ErrorText(fetched.error.code());
    EXPECT_EQ(fetched.response.status, 200) << location;
    EXPECT_EQ(fetched.body, "small file\n") << location;
  }
}

TEST_F(HttpsGet, TransfersThatBreakOffFailWithWhatCame) {
  const std::string whole = Pattern(kSize);
  struct Case {
    const char* path;
    std::uint64_t most_body_bytes;
    platform::ErrorCode cause;
    std::size_t delivered;
  };
  const Case cases[] = {
      {"/stall/5/data.bin", UINT64_MAX, ETIMEDOUT, 5},
      {"/close/7/data.bin", UINT64_MAX, ECONNRESET, 7},
      {"/longer/data.bin", UINT64_MAX, ECONNRESET, kSize},
      // A length announced shorter cuts the body there: what is past it is never read.
      {"/shorter/data.bin", UINT64_MAX, 0, kSize - 10},
      {"/files/data.bin", kSize - 1, EFBIG, 0},
      {"/unsized/data.bin", 1000, EFBIG, 1000},
      {"/bad-range", UINT64_MAX, EPROTO, 0},
#ifndef _WIN32
      // Wine's WinHTTP cuts a header line past its own buffer and goes on, where Windows' refuses
      // headers past 64 KiB (ERROR_WINHTTP_HEADER_SIZE_OVERFLOW): bounded either way, not alike.
      {"/big-header", UINT64_MAX, EPROTO, 0},
#endif
  };
  for (const Case& c : cases) {
    HttpsRequest request = Request(c.path);
    request.most_body_bytes = c.most_body_bytes;
    const Fetched fetched = Fetch(request);
    EXPECT_EQ(fetched.error, Error(c.cause, UrlPath(request.url)))
        << c.path << ": " << platform::ErrorText(fetched.error.code());
    EXPECT_EQ(fetched.body, whole.substr(0, c.delivered)) << c.path;
  }
}

TEST_F(HttpsGet, SlowButSteadyBodiesAndUnsizedOnesArrive) {
  const Fetched trickled = Fetch(Request("/trickle/three.txt"));
  EXPECT_TRUE(trickled.error.ok()) << "a byte a second never stalls for 2 seconds: "
                                   << platform::ErrorText(trickled.error.code());
  EXPECT_EQ(trickled.body, "abc");
  const Fetched unsized = Fetch(Request("/unsized/data.bin"));
  EXPECT_TRUE(unsized.error.ok()) << platform::ErrorText(unsized.error.code());
  EXPECT_EQ(unsized.response.total_size, std::nullopt);
  EXPECT_EQ(unsized.body, Pattern(kSize));
}

TEST_F(HttpsGet, StoppingTheBodyStopsTheTransfer) {
  const Fetched fetched = Fetch(Request("/files/big.bin"), 1);
  EXPECT_EQ(fetched.error.code(), ECANCELED);
  EXPECT_EQ(fetched.pieces, 1) << "nothing is delivered once on_body said stop";
  EXPECT_LT(fetched.body.size(), std::size_t{1} << 20);
}

// Connections are kept for the next request: whatever the one before left on its connection (a
// body stopped, cut or not read, a status), the next request's bytes are its own.
TEST_F(HttpsGet, EachRequestAfterAnotherGetsItsOwnBytes) {
  const std::string whole = Pattern(kSize);
  struct Before {
    const char* path;
    std::uint64_t most_body_bytes;
    int stop_after_pieces;
  };
  for (const Before& before :
       {Before{"/files/big.bin", UINT64_MAX, 1}, Before{"/files/big.bin", 1000, -1},
        Before{"/close/7/data.bin", UINT64_MAX, -1}, Before{"/shorter/data.bin", UINT64_MAX, -1},
        Before{"/files/no-such-file", UINT64_MAX, -1},
        Before{"/files/small.txt", UINT64_MAX, -1}}) {
    SCOPED_TRACE(before.path);
    HttpsRequest first = Request(before.path);
    first.most_body_bytes = before.most_body_bytes;
    Fetch(first, before.stop_after_pieces);
    HttpsRequest range = Request("/files/data.bin");
    range.first_byte = 10;
    range.byte_count = 10;
    const Fetched ranged = Fetch(range);
    EXPECT_TRUE(ranged.error.ok()) << platform::ErrorText(ranged.error.code());
    EXPECT_EQ(ranged.response.status, 206);
    EXPECT_EQ(ranged.body, whole.substr(10, 10));
    const Fetched all = Fetch(Request("/files/data.bin"));
    EXPECT_TRUE(all.error.ok()) << platform::ErrorText(all.error.code());
    EXPECT_EQ(all.response.status, 200);
    EXPECT_TRUE(all.body == whole) << all.body.size();
  }
}

// The whole file asked as a range from its start: a 206 whose Content-Range tells the size.
TEST_F(HttpsGet, AWholeFileAskedAsARangeTellsItsSize) {
  HttpsRequest request = Request("/files/data.bin");
  request.range_from_start = true;
  const Fetched fetched = Fetch(request);
  EXPECT_TRUE(fetched.error.ok()) << platform::ErrorText(fetched.error.code());
  EXPECT_EQ(fetched.response.status, 206);
  EXPECT_EQ(fetched.response.first_byte, 0u);
  EXPECT_EQ(fetched.response.total_size, std::optional<std::uint64_t>(kSize));
  EXPECT_TRUE(fetched.body == Pattern(kSize)) << fetched.body.size();
  // A length that is not the range's is refused before any byte is taken.
  request.url = server().Url("/longer/data.bin");
  const Fetched longer = Fetch(request);
  EXPECT_EQ(longer.error.code(), EPROTO) << platform::ErrorText(longer.error.code());
  EXPECT_EQ(longer.body, "");
}

TEST(HttpsGetWithoutServer, AnEmptyRangeIsNoRequest) {
  HttpsRequest request;
  request.url = "https://127.0.0.1:1/files/a";
  request.byte_count = 0;
  HttpsResponse response;
  EXPECT_EQ(platform::HttpsGet(request, &response, [](const char*, std::size_t) { return true; }),
            Error(EINVAL, UrlPath(request.url)))
      << "not the whole file, and no connection tried (port 1 would refuse it)";
}

TEST(HttpsGetWithoutServer, NoListenerIsARefusedConnection) {
  HttpsRequest request;
  request.url = "https://127.0.0.1:1/files/a";
  HttpsResponse response;
  const Error error =
      platform::HttpsGet(request, &response, [](const char*, std::size_t) { return true; });
  EXPECT_EQ(error, Error(ECONNREFUSED, UrlPath(request.url))) << platform::ErrorText(error.code());
  EXPECT_EQ(response.status, 0);
}

}  // namespace
