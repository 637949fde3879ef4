// The addresses a repair source may have, and each key's address below a folder mirror: what is
// refused, and that no key can lead the server out of the mirror, encoded or not.
#include "repair/remote_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using repair::UrlKind;
using repair::UrlRefusal;

struct AddressCase {
  const char* text;
  UrlRefusal refusal;
  UrlKind kind;
};

class SourceUrlTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SourceUrlTest, IsTakenOrRefusedWithItsReason) {
  const AddressCase& address = GetParam();
  UrlRefusal refusal = UrlRefusal::kNone;
  const std::optional<repair::SourceUrl> url = repair::ParseSourceUrl(address.text, &refusal);
  EXPECT_EQ(refusal, address.refusal);
  ASSERT_EQ(url.has_value(), address.refusal == UrlRefusal::kNone);
  if (url) {
    EXPECT_EQ(url->kind, address.kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SourceUrlTest,
    ::testing::Values(
        AddressCase{"https://mirror.example.com/tavrin/1.0.3/", UrlRefusal::kNone,
                    UrlKind::kFolder},
        AddressCase{"HTTPS://mirror.example.com:8443/", UrlRefusal::kNone, UrlKind::kFolder},
        AddressCase{"https://[::1]:8443/full.ZIP", UrlRefusal::kNone, UrlKind::kZip},
        AddressCase{"https://mirror.example.com/a%20b/", UrlRefusal::kNone, UrlKind::kFolder},
        AddressCase{"http://mirror.example.com/1.0.3/", UrlRefusal::kPlainHttp, UrlKind::kFolder},
        AddressCase{"HTTP://mirror.example.com/x.zip", UrlRefusal::kPlainHttp, UrlKind::kFolder},
        AddressCase{"ftp://mirror.example.com/1.0.3/", UrlRefusal::kOtherScheme, UrlKind::kFolder},
        AddressCase{"file:///srv/1.0.3/", UrlRefusal::kOtherScheme, UrlKind::kFolder},
        AddressCase{"https:///1.0.3/", UrlRefusal::kNoHost, UrlKind::kFolder},
        AddressCase{"https://mirror.example.com", UrlRefusal::kNoHost, UrlKind::kFolder},
        AddressCase{"https://evil.example.com:99999/", UrlRefusal::kNoHost, UrlKind::kFolder},
        AddressCase{"https://user:secret@mirror.example.com/", UrlRefusal::kCredentials,
                    UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/get?file=", UrlRefusal::kQuery, UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/a#/", UrlRefusal::kQuery, UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/a b/", UrlRefusal::kBadText, UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/%zz/", UrlRefusal::kBadText, UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/\xe6\xb8\xb8/", UrlRefusal::kBadText,
                    UrlKind::kFolder},
        AddressCase{"https://mirror.example.com/1.0.3", UrlRefusal::kNotFolderOrZip,
                    UrlKind::kFolder}));

TEST(SourceUrlTest, AnAddressLongerThanTheBoundIsRefused) {
  UrlRefusal refusal = UrlRefusal::kNone;
  const std::string longest =
      "https://m.example/" + std::string(repair::kLongestSourceUrl, 'a') + "/";
  EXPECT_FALSE(repair::ParseSourceUrl(longest, &refusal));
  EXPECT_EQ(refusal, UrlRefusal::kBadText);
}

TEST(KeyUrlTest, EncodesEverySegmentOfTheKeysUtf8) {
  const std::string base = "https://m.example/1.0.3/";
  EXPECT_EQ(repair::KeyUrl(base, u"/Tavrin_Data/level0"), base + "Tavrin_Data/level0");
  EXPECT_EQ(repair::KeyUrl(base, u"/Tavrin_Data/Streaming Assets/a+b#c?.bin"),
            base + "Tavrin_Data/Streaming%20Assets/a%2Bb%23c%3F.bin");
  EXPECT_EQ(repair::KeyUrl(base, u"/\u6e38\u620f/100%.txt"),
            base + "%E6%B8%B8%E6%88%8F/100%25.txt");
}

TEST(KeyUrlTest, RefusesKeysThatCouldLeaveTheMirror) {
  const std::string base = "https://m.example/1.0.3/";
  for (const std::u16string key :
       {u"/../etc/passwd", u"/a/../../b", u"/./a", u"a", u"/a//b", u"/a\\..\\b", u"/C:/x",
        u"/a/%2e%2e/b", u"/a/%2E%2e/b", u"/a/%252e%252e/b", u"/a/.%2e/b", u"/a/%2f/b", u"/a/%5c/b",
        u"/a/%2e/b"}) {
    EXPECT_FALSE(repair::KeyUrl(base, key)) << std::string(key.begin(), key.end());
  }
}

TEST(LooksLikeUrlTest, TellsAddressesFromPaths) {
  EXPECT_TRUE(repair::LooksLikeUrl("https://m.example/"));
  EXPECT_TRUE(repair::LooksLikeUrl("http://m.example/"));
  EXPECT_TRUE(repair::LooksLikeUrl("svn+ssh://m.example/"));
  EXPECT_FALSE(repair::LooksLikeUrl("C:\\Games\\Tavrin"));
  EXPECT_FALSE(repair::LooksLikeUrl("./good"));
  EXPECT_FALSE(repair::LooksLikeUrl("://x"));
  EXPECT_FALSE(repair::LooksLikeUrl("pack.zip"));
}

}  // namespace
