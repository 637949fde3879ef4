// The publisher's list of release mirrors: what is taken, and each way a list is refused.
#include "repair/remote_mirrors.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_tree.h"

namespace {

using repair::MirrorListStatus;

TEST(MirrorListTest, TakesOneAddressPerReleaseSkippingCommentsAndBlanks) {
  const repair::MirrorList list = repair::ParseMirrorList(
      "# release  address\r\n\n1.0.3\thttps://m.example/1.0.3/\n  1.0.2   "
      "https://m.example/full-1.0.2.zip  \n");
  ASSERT_EQ(list.status, MirrorListStatus::kOk);
  EXPECT_EQ(list.mirrors.size(), 2u);
  EXPECT_EQ(list.mirrors.at("1.0.3"), "https://m.example/1.0.3/");
  EXPECT_EQ(list.mirrors.at("1.0.2"), "https://m.example/full-1.0.2.zip");
}

struct BadList {
  const char* text;
  MirrorListStatus status;
  std::size_t line;
  repair::UrlRefusal refusal;
};

class BadMirrorListTest : public ::testing::TestWithParam<BadList> {};

TEST_P(BadMirrorListTest, IsRefusedWholeNamingTheLine) {
  const repair::MirrorList list = repair::ParseMirrorList(GetParam().text);
  EXPECT_EQ(list.status, GetParam().status);
  EXPECT_EQ(list.line, GetParam().line);
  EXPECT_EQ(list.refusal, GetParam().refusal);
  EXPECT_TRUE(list.mirrors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadMirrorListTest,
    ::testing::Values(BadList{"1.0.3 http://m.example/1.0.3/\n", MirrorListStatus::kBadAddress, 1,
                              repair::UrlRefusal::kPlainHttp},
                      BadList{"1.0.2 https://m.example/\n1.0.3 https://u:p@m.example/\n",
                              MirrorListStatus::kBadAddress, 2, repair::UrlRefusal::kCredentials},
                      BadList{"1.0.3\n", MirrorListStatus::kMalformed, 1,
                              repair::UrlRefusal::kNone},
                      BadList{"1.0.3 https://a.example/\n1.0.3 https://b.example/\n",
                              MirrorListStatus::kMalformed, 2, repair::UrlRefusal::kNone},
                      BadList{"../1.0.3 https://a.example/\n", MirrorListStatus::kMalformed, 1,
                              repair::UrlRefusal::kNone}));

TEST(MirrorListTest, IsReadFromTheCataloguesFolderWithinItsBound) {
  TempTree tree;
  EXPECT_EQ(repair::ReadMirrorList(tree.root()).status, MirrorListStatus::kMissing);
  tree.Write("mirrors.txt", "1.0.3 https://m.example/1.0.3/\n");
  EXPECT_EQ(repair::ReadMirrorList(tree.root()).mirrors.at("1.0.3"), "https://m.example/1.0.3/");
  tree.Write("mirrors.txt", std::string(repair::kLongestMirrorList + 1, '#'));
  EXPECT_EQ(repair::ReadMirrorList(tree.root()).status, MirrorListStatus::kTooLarge);
  std::string many;
  for (std::size_t i = 0; i <= repair::kMostMirrors; ++i) many += "#\n";
  EXPECT_EQ(repair::ParseMirrorList(many).status, MirrorListStatus::kTooLarge);
}

}  // namespace
