// Checksum list lines: escaping as coreutils does, formatting, and reading back what was written;
// SFV lines as the SFV tools write and read them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "checksum/crc_list.h"

namespace {

using checksum::ListEntry;

// Names and the lines coreutils' sha256sum would write for them (with its hash swapped for ours).
struct LineCase {
  std::string name;
  std::string line;
};
const LineCase kLines[] = {
    {"check.txt", "cbf43926  check.txt"},
    {"/Tavrin_Data/存档/第一关.sav", "cbf43926  /Tavrin_Data/存档/第一关.sav"},
    {"with space", "cbf43926  with space"},
    {"  leading", "cbf43926    leading"},
    {"a\nb", "\\cbf43926  a\\nb"},
    {"c\\d", "\\cbf43926  c\\\\d"},
    {"e\rf", "\\cbf43926  e\\rf"},
    {"\\n", "\\cbf43926  \\\\n"},  // a backslash and an n, not a line feed
    {"end\\", "\\cbf43926  end\\\\"},
    {"\n\n", "\\cbf43926  \\n\\n"},
    {"-", "cbf43926  -"},
    // Control characters that would drive a terminal, as C escapes.
    {"esc\x1b[2Jx", "\\cbf43926  esc\\033[2Jx"},
    {"tab\tbell\a", "\\cbf43926  tab\\tbell\\a"},
    {"del\x7f", "\\cbf43926  del\\177"},
    {"csi\xc2\x9b"
     "1m",
     "\\cbf43926  csi\\302\\2331m"},             // U+009B, two bytes
    {"\\033", "\\cbf43926  \\\\033"},            // a backslash and digits, not an escape
    {"\xc2\xa0nbsp", "cbf43926  \xc2\xa0nbsp"},  // U+00A0 is no control
};

TEST(CrcList, FormatsEachNameAsCoreutilsAndReadsItBack) {
  for (const LineCase& c : kLines) {
    EXPECT_EQ(checksum::FormatListLine(0xCBF43926, c.name), c.line) << c.name;
    const std::optional<ListEntry> entry = checksum::ParseListLine(c.line);
    ASSERT_TRUE(entry.has_value()) << c.line;
    EXPECT_EQ(entry->crc, 0xCBF43926u);
    EXPECT_EQ(entry->name, c.name) << c.line;
  }
}

TEST(CrcList, EscapingRoundTripsEveryByte) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  EXPECT_TRUE(checksum::NeedsEscape(every_byte));
  EXPECT_EQ(checksum::UnescapeName(checksum::EscapeName(every_byte)), every_byte);
  const std::optional<ListEntry> entry =
      checksum::ParseListLine(checksum::FormatListLine(0, every_byte));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, every_byte);
}

TEST(CrcList, AcceptsWhatOtherToolsWriteToo) {
  struct Case {
    const char* line;
    std::uint32_t crc;
    const char* name;
  };
  const Case cases[] = {
      {"CBF43926  upper.txt", 0xCBF43926, "upper.txt"},        // upper-case hex
      {"cbf43926 *binary.bin", 0xCBF43926, "binary.bin"},      // sha256sum -b
      {"cbf43926  windows.txt\r", 0xCBF43926, "windows.txt"},  // a CRLF list
      {"00000000  dir\\file", 0, "dir\\file"},  // no leading backslash: taken as it is
  };
  for (const Case& c : cases) {
    const std::optional<ListEntry> entry = checksum::ParseListLine(c.line);
    ASSERT_TRUE(entry.has_value()) << c.line;
    EXPECT_EQ(entry->crc, c.crc) << c.line;
    EXPECT_EQ(entry->name, c.name) << c.line;
  }
}

TEST(CrcList, RefusesWhatIsNoChecksumLine) {
  const std::string refused[] = {
      "",
      "cbf43926",
      "cbf43926  ",           // no name
      "cbf4392  short.txt",   // seven digits
      "cbf439260  long.txt",  // nine digits
      "cbf4392g  nothex.txt",
      "cbf43926 one-space.txt",
      "cbf43926\tTab.txt",
      " cbf43926  indented.txt",
      "\\cbf43926  bad\\escape",  // \e is no escape
      "\\cbf43926  dangling\\",
      "\\cbf43926  short\\03",                  // an octal escape has three digits
      "\\cbf43926  large\\400",                 // and stands for one byte
      std::string("cbf43926  zero\0byte", 19),  // would open "zero"
      "SHA256 (x) = abc",
  };
  for (const std::string& line : refused) {
    EXPECT_FALSE(checksum::ParseListLine(line).has_value()) << line;
  }
}

TEST(CrcList, ReportNamesEscapeOnlyLineBreaks) {
  EXPECT_EQ(checksum::ReportName("c\\d"), "c\\d");
  EXPECT_EQ(checksum::ReportName("a\nb"), "\\a\\nb");
  EXPECT_EQ(checksum::ReportName("e\rf\\"), "\\e\\rf\\\\");
  EXPECT_EQ(checksum::ReportName("plain"), "plain");
}

// SFV lines as other tools write them, and what each reads as; a null name: no entry.
TEST(SfvList, ReadsTheLastFieldAsTheCrc) {
  struct Case {
    std::string line;
    std::uint32_t crc;
    const char* name;
  };
  const Case cases[] = {
      {"Tavrin.exe 45C16683", 0x45C16683, "Tavrin.exe"},
      {"tavrin.exe 45c16683", 0x45C16683, "tavrin.exe"},  // lower-case hex
      {"with two spaces.bin CBF43926", 0xCBF43926, "with two spaces.bin"},
      {"aligned.bin     CBF43926", 0xCBF43926, "aligned.bin"},  // padded into a column
      {"tab.bin\tCBF43926", 0xCBF43926, "tab.bin"},
      {"crlf.bin CBF43926\r", 0xCBF43926, "crlf.bin"},
      {"trailing.bin CBF43926  ", 0xCBF43926, "trailing.bin"},
      {"Tavrin_Data\\level0 F55F32C7", 0xF55F32C7, "Tavrin_Data/level0"},  // written on Windows
      {"存档/第一关.sav 00000000", 0, "存档/第一关.sav"},
      {"CBF43926 CBF43926", 0xCBF43926, "CBF43926"},  // a name may look like a CRC
      {"#hash.bin CBF43926", 0xCBF43926, "#hash.bin"},
      // Not SFV lines.
      {"", 0, nullptr},
      {"; a comment CBF43926", 0, nullptr},
      {"CBF43926", 0, nullptr},                              // no name
      {"   CBF43926", 0, nullptr},                           // blanks, no name
      {"name.bin CBF4392", 0, nullptr},                      // seven digits
      {"name.bin CBF439260", 0, nullptr},                    // nine digits
      {"name.binCBF43926", 0, nullptr},                      // no blank before the CRC
      {"name.bin CBF4392G", 0, nullptr},                     // not hex
      {"name.bin 0xCBF43926", 0, nullptr},                   // a C literal
      {"cbf43926  crc-first.bin", 0, nullptr},               // the other form's line
      {std::string("zero\0byte CBF43926", 18), 0, nullptr},  // would open "zero"
  };
  for (const Case& c : cases) {
    const std::optional<ListEntry> entry = checksum::ParseSfvLine(c.line);
    if (c.name == nullptr) {
      EXPECT_FALSE(entry.has_value()) << c.line;
      continue;
    }
    ASSERT_TRUE(entry.has_value()) << c.line;
    EXPECT_EQ(entry->crc, c.crc) << c.line;
    EXPECT_EQ(entry->name, c.name) << c.line;
  }
}

TEST(SfvList, WritesUpperCaseAndReadsBackEveryNameItCanHold) {
  EXPECT_EQ(checksum::FormatSfvLine(0x45C16683, "Tavrin.exe"), "Tavrin.exe 45C16683");
  EXPECT_EQ(checksum::FormatSfvLine(0x0000000A, "a b"), "a b 0000000A");
  struct Case {
    const char* name;
    bool held;            // where a backslash is a character of a name (POSIX)
    bool held_separated;  // where it separates folders (Windows)
  };
  const Case cases[] = {
      {"Tavrin_Data/level0", true, true},
      {"普通 文件.txt", true, true},
      {"ends in CRC 12345678", true, true},
      {"dir\\file", false, true},
      {"", false, false},
      {";comment", false, false},
      {" leading", false, false},
      {"trailing ", false, false},
      {"tab\tinside", false, false},
      {"new\nline", false, false},
      {"csi\xc2\x9b", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checksum::SfvCanHold(c.name, false), c.held) << c.name;
    EXPECT_EQ(checksum::SfvCanHold(c.name, true), c.held_separated) << c.name;
    if (!c.held) continue;
    const std::optional<ListEntry> entry =
        checksum::ParseSfvLine(checksum::FormatSfvLine(0xCBF43926, c.name));
    ASSERT_TRUE(entry.has_value()) << c.name;
    EXPECT_EQ(entry->crc, 0xCBF43926u);
    EXPECT_EQ(entry->name, c.name);
  }
}

}  // namespace
