// The SHA-256 list beside a release catalogue: sha256sum's lines read and written, names escaped as
// coreutils escapes them, and every list that is none refused by name within its bounds.
#include "catalogue/sha256_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/system.h"
#include "support/temp_tree.h"

namespace {

using catalogue::ListStatus;

const std::string kHash = checksum::Sha256Hex(checksum::Sha256Of("abc", 3));
const std::string kOther = checksum::Sha256Hex(checksum::Sha256Of("abd", 3));

TEST(Sha256List, ReadsTheLinesSha256sumWrites) {
  const std::string text = kHash + "  Tavrin.exe\n" + kOther + " *Tavrin_Data/level0\r\n" + "\\" +
                           kHash + "  odd\\\\name\\nwith\\rbreaks\n" + kOther +
                           "  存档/说明 文件.txt";  // the last line without its line feed
  catalogue::Sha256List list;
  ASSERT_TRUE(catalogue::ParseSha256List(text, &list).ok());
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list.Find(u"/Tavrin.exe"), checksum::ParseSha256Hex(kHash));
  EXPECT_EQ(list.Find(u"/Tavrin_Data/level0"), checksum::ParseSha256Hex(kOther));
  EXPECT_EQ(list.Find(u"/odd\\name\nwith\rbreaks"), checksum::ParseSha256Hex(kHash));
  EXPECT_EQ(list.Find(u"/存档/说明 文件.txt"), checksum::ParseSha256Hex(kOther));
  EXPECT_FALSE(list.Find(u"/tavrin.exe")) << "keys are compared exactly, as the catalogue's";
  EXPECT_FALSE(list.Find(u"Tavrin.exe"));
}

TEST(Sha256List, EachRefusalIsNamedAndLeavesTheListEmpty) {
  const struct {
    const char* name;
    std::string text;
    ListStatus status;
    std::uint64_t line;
  } cases[] = {
      {"nothing", "", ListStatus::kEmpty, 0},
      {"a short hash", kHash.substr(1) + "  a\n", ListStatus::kMalformed, 1},
      {"a hash that is no hex", "g" + kHash.substr(1) + "  a\n", ListStatus::kMalformed, 1},
      {"one space", kHash + " a\n", ListStatus::kMalformed, 1},
      {"no name", kHash + "  \n", ListStatus::kMalformed, 1},
      {"an absolute name", kHash + "  /etc/passwd\n", ListStatus::kMalformed, 1},
      {"a name climbing out", kHash + "  a\n" + kHash + "  Tavrin_Data/../../x\n",
       ListStatus::kMalformed, 2},
      {"a name climbing out between backslashes, as Windows reads it",
       kHash + "  Tavrin_Data\\..\\..\\x\n", ListStatus::kMalformed, 1},
      {"an empty folder name", kHash + "  a//b\n", ListStatus::kMalformed, 1},
      {"an escape sha256sum has not", "\\" + kHash + "  a\\tb\n", ListStatus::kMalformed, 1},
      {"bytes that are not UTF-8", kHash + "  \xff\xfe\n", ListStatus::kMalformed, 1},
      {"a blank line", kHash + "  a\n\n" + kHash + "  b\n", ListStatus::kMalformed, 2},
      {"a comment", "# made by hand\n" + kHash + "  a\n", ListStatus::kMalformed, 1},
      {"a name twice", kHash + "  a\n" + kOther + "  b\n" + kOther + "  a\n",
       ListStatus::kRepeatedKey, 0},
      {"a line past the bound",
       kHash + "  a\n" + kHash + "  " + std::string(catalogue::kLongestSha256Line, 'x') + "\n",
       ListStatus::kLineTooLong, 2},
  };
  for (const auto& c : cases) {
    catalogue::Sha256List list;
    const catalogue::ListRead read = catalogue::ParseSha256List(c.text, &list);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.line, c.line) << c.name;
    EXPECT_TRUE(list.empty()) << c.name;
  }
  catalogue::Sha256List list;
  EXPECT_EQ(catalogue::ParseSha256List(kHash + "  a\n" + kOther + "  a\n", &list).name, "a");
}

TEST(Sha256List, LinesWrittenReadBackForEveryKindOfName) {
  const std::u16string keys[] = {
      u"/Tavrin.exe",         u"/a\\b", u"/line\nfeed", u"/carriage\rreturn", u"/tab\there",
      u"/存档/说明 文件.txt", u"/x/y/z"};
  std::string text;
  for (const std::u16string& key : keys) {
    const std::optional<std::string> line =
        catalogue::Sha256ListLine(key, checksum::Sha256Of("k", 1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->find('\n'), std::string::npos) << "one line per file";
    text += *line + "\n";
  }
  catalogue::Sha256List list;
  ASSERT_TRUE(catalogue::ParseSha256List(text, &list).ok()) << text;
  for (const std::u16string& key : keys) EXPECT_TRUE(list.Find(key));
  EXPECT_EQ(*catalogue::Sha256ListLine(u"/a\\b", checksum::Sha256Of("abc", 3)),
            "\\" + kHash + "  a\\\\b");
  for (const char16_t* bad : {u"", u"/", u"no-slash", u"/../x", u"/a//b", u"/\xd800"}) {
    EXPECT_FALSE(catalogue::Sha256ListLine(bad, checksum::Sha256Digest{}))
        << std::u16string(bad).size();
  }
}

TEST(Sha256List, AFileIsReadInPiecesAndAHugeOneIsNeverRead) {
  TempTree tree;
  catalogue::Sha256List list;
  // Lines that straddle the reader's pieces.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += kHash + "  folder/file" + std::to_string(i) + "\n";
  tree.Write("1.0.3.sha256", text);
  ASSERT_TRUE(catalogue::ReadSha256ListFile(tree.Path("1.0.3.sha256"), &list).ok());
  EXPECT_EQ(list.size(), 20000u);
  EXPECT_TRUE(list.Find(u"/folder/file19999"));

  EXPECT_EQ(catalogue::ReadSha256ListFile(tree.Path("none.sha256"), &list).status,
            ListStatus::kMissing);
  tree.MakeDir("folder.sha256");
  EXPECT_EQ(catalogue::ReadSha256ListFile(tree.Path("folder.sha256"), &list).status,
            ListStatus::kUnreadable);
#if !defined(_WIN32)
  // Sparse: a forged list of more than a GiB costs nothing to make and is refused unread.
  {
    std::ofstream huge(PathOf(tree.Path("huge.sha256")), std::ios::binary);
    huge << kHash << "  a\n";
    huge.seekp(static_cast<std::streamoff>(catalogue::kLongestSha256List));
    huge << 'x';
  }
  EXPECT_EQ(catalogue::ReadSha256ListFile(tree.Path("huge.sha256"), &list).status,
            ListStatus::kTooLarge);
  EXPECT_TRUE(list.empty());
#endif
}

}  // namespace
