// The URL checks both HTTPS back ends share: which URLs are taken apart and how, where a redirect
// leads, the Range header asked for and the Content-Range and Content-Length values read back.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/https_url.h"
#include "platform/platform.h"

namespace {

using platform::ErrorCode;

TEST(HttpsUrl, TakesApartOnlyWellFormedHttpsUrls) {
  struct Case {
    const char* url;
    ErrorCode cause;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"https://example.com/a/b.bin", 0, "example.com", 443, "/a/b.bin"},
      {"HTTPS://Example.com", 0, "Example.com", 443, "/"},
      {"https://127.0.0.1:8443/x?y=1", 0, "127.0.0.1", 8443, "/x?y=1"},
      {"https://host?q", 0, "host", 443, "/?q"},
      {"https://[::1]:9/p%20q", 0, "::1", 9, "/p%20q"},
      {"http://example.com/a", platform::kErrorNotHttps, "", 0, ""},
      {"file:///etc/passwd", platform::kErrorNotHttps, "", 0, ""},
      {"ftp://example.com/", platform::kErrorNotHttps, "", 0, ""},
      {"javascript:alert(1)", platform::kErrorNotHttps, "", 0, ""},
      {"example.com/a", EINVAL, "", 0, ""},
      {"", EINVAL, "", 0, ""},
      {"https:example.com", EINVAL, "", 0, ""},
      {"https://", EINVAL, "", 0, ""},
      {"https:///path", EINVAL, "", 0, ""},
      {"https://user:pw@example.com/", EINVAL, "", 0, ""},
      {"https://example.com:0/", EINVAL, "", 0, ""},
      {"https://example.com:65536/", EINVAL, "", 0, ""},
      {"https://example.com:/", EINVAL, "", 0, ""},
      {"https://example.com:44x/", EINVAL, "", 0, ""},
      {"https://example.com/a b", EINVAL, "", 0, ""},
      {"https://example.com/a\r\nHost: evil", EINVAL, "", 0, ""},
      {"https://example.com/\xc3\xa9", EINVAL, "", 0, ""},
      {"https://example.com/a#frag", EINVAL, "", 0, ""},
      {"https://exa_mple.com/", EINVAL, "", 0, ""},
      {"https://[::1/", EINVAL, "", 0, ""},
      {"https://[::1]x/", EINVAL, "", 0, ""},
  };
  for (const Case& c : cases) {
    platform::HttpsUrl parsed;
    EXPECT_EQ(platform::ParseHttpsUrl(c.url, &parsed), c.cause) << c.url;
    if (c.cause != 0) continue;
    EXPECT_EQ(parsed.host, c.host) << c.url;
    EXPECT_EQ(parsed.port, c.port) << c.url;
    EXPECT_EQ(parsed.path, c.path) << c.url;
  }
}

TEST(HttpsUrl, RedirectTargetsResolveAgainstTheUrlAsked) {
  struct Case {
    const char* base;
    const char* location;
    const char* target;
  };
  const Case cases[] = {
      {"https://a.com/x/y.bin", "https://b.com/z", "https://b.com/z"},
      {"https://a.com/x/y.bin", "http://b.com/z", "http://b.com/z"},
      {"https://a.com/x/y.bin", "file:///etc/passwd", "file:///etc/passwd"},
      {"https://a.com:8443/x/y.bin", "/z", "https://a.com:8443/z"},
      {"https://a.com/x/y.bin?q=/w", "z.bin", "https://a.com/x/z.bin"},
      {"https://a.com", "z", "https://a.com/z"},
      {"https://a.com/x/y", "//b.com/z", "https://b.com/z"},
      {"https://a.com/x/y", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RedirectTarget(c.base, c.location), c.target)
        << c.base << " + " << c.location;
  }
}

TEST(HttpsUrl, RangeAskedForFromTheFirstByteAndCount) {
  EXPECT_EQ(platform::RangeValue(0, std::nullopt), "") << "the whole: no Range header";
  EXPECT_EQ(platform::RangeValue(100, std::nullopt), "bytes=100-");
  EXPECT_EQ(platform::RangeValue(0, 10), "bytes=0-9");
  EXPECT_EQ(platform::RangeValue(5000000000ULL, 1), "bytes=5000000000-5000000000");
  EXPECT_EQ(platform::RangeValue(UINT64_MAX - 1, 10),
            "bytes=18446744073709551614-18446744073709551615")
      << "a count past the end of 64 bits ends at the largest byte";
  EXPECT_EQ(platform::RangeValue(7, 0), "");
}

TEST(HttpsUrl, ContentRangeAndLengthAreReadStrictly) {
  struct Case {
    const char* value;
    bool read;
    std::uint64_t first;
    std::uint64_t last;
    std::optional<std::uint64_t> total;
  };
  const Case cases[] = {
      {"bytes 0-9/100", true, 0, 9, 100},
      {"Bytes 10-10/11", true, 10, 10, 11},
      {"bytes 5-9/*", true, 5, 9, std::nullopt},
      {"bytes 4294967296-4294967305/8589934592", true, 4294967296ULL, 4294967305ULL, 8589934592ULL},
      {"bytes 9-5/100", false, 0, 0, std::nullopt},
      {"bytes 0-9/9", false, 0, 0, std::nullopt},
      {"bytes */100", false, 0, 0, std::nullopt},
      {"bytes -1-9/100", false, 0, 0, std::nullopt},
      {"items 0-9/100", false, 0, 0, std::nullopt},
      {"bytes 0-99999999999999999999/100", false, 0, 0, std::nullopt},
      {"", false, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    platform::ContentRange range;
    ASSERT_EQ(platform::ParseContentRange(c.value, &range), c.read) << c.value;
    if (!c.read) continue;
    EXPECT_EQ(range.first, c.first) << c.value;
    EXPECT_EQ(range.last, c.last) << c.value;
    EXPECT_EQ(range.total, c.total) << c.value;
  }
  EXPECT_EQ(platform::ParseContentLength("0"), 0U);
  EXPECT_EQ(platform::ParseContentLength("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(platform::ParseContentLength("18446744073709551616"), std::nullopt);
  EXPECT_EQ(platform::ParseContentLength("-1"), std::nullopt);
  EXPECT_EQ(platform::ParseContentLength("1 2"), std::nullopt);
  EXPECT_EQ(platform::ParseContentLength(""), std::nullopt);
}

TEST(HttpsUrl, TheTransferCausesHaveTexts) {
  for (const ErrorCode cause : {platform::kErrorNotHttps, platform::kErrorCertificateRejected,
                                platform::kErrorRedirectRefused, platform::kErrorTooManyRedirects,
                                ETIMEDOUT, ECONNREFUSED, ECANCELED, EPROTO}) {
    const std::string text = platform::ErrorText(cause);
    EXPECT_FALSE(text.empty()) << cause;
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << cause << ": " << text;
  }
}

}  // namespace
