// The progress line's layout: display widths, cutting on character boundaries, fitting a width.
#include <gtest/gtest.h>

#include <string>

#include "cli/display_width.h"
#include "cli/progress.h"

namespace {

TEST(DisplayWidth, CountsColumnsNotBytes) {
  struct Case {
    std::string text;
    std::size_t columns;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"第一关.sav", 10},       // three wide characters and four narrow ones
      {"ｆｕｌｌ", 8},          // fullwidth Latin
      {"e\xCC\x81", 1},         // e and a combining acute accent
      {"\xF0\x9F\x98\x80", 2},  // an emoji
      {"\xFF\xFE", 2},          // bytes that are no UTF-8: one U+FFFD each
      {"a\nb\x1B[2J", 7},       // controls drawn as "?"
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.columns) << c.text;
}

TEST(DisplayWidth, DrawableDefusesControlsAndBadBytes) {
  EXPECT_EQ(Drawable("a\nb\rc\x1B[31md\x7F"), "a?b?c?[31md?");
  EXPECT_EQ(Drawable("\xC3\x28"), "\xEF\xBF\xBD(");  // a broken sequence becomes U+FFFD
  EXPECT_EQ(Drawable("\xC2\x9B"
                     "31m"),
            "?31m");  // the C1 control introducer too
}

TEST(DisplayWidth, KeepsTheStartOrTheEndOnCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string start;
    std::string end;
  };
  const Case cases[] = {
      {"abcdef", 10, "abcdef", "abcdef"},
      {"abcdef", 6, "abcdef", "abcdef"},
      {"abcdef", 5, "abcde", "...ef"},
      {"abcdef", 3, "abc", "..."},
      {"abcdef", 2, "ab", ""},  // not even the dots fit
      // A wide character that would straddle the limit is left out whole.
      {"/存档/第一关.sav", 9, "/存档/第", "...关.sav"},
      {"/存档/第一关.sav", 8, "/存档/第", "....sav"},
      {"中文中文", 6, "中文中", "...文"},
      {"中文中文", 7, "中文中", "...中文"},
      {"ae\xCC\x81z", 5, "ae\xCC\x81z", "ae\xCC\x81z"},
      {"xyzae\xCC\x81", 4, "xyza", "...e\xCC\x81"},
      {"xyza\xCC\x81", 4, "xyza\xCC\x81", "xyza\xCC\x81"},  // fits: the mark takes no column
      {"wxyza\xCC\x81", 4, "wxyz", "...a\xCC\x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepStart(c.text, c.columns), c.start) << c.text << " " << c.columns;
    EXPECT_EQ(KeepEnd(c.text, c.columns), c.end) << c.text << " " << c.columns;
    EXPECT_LE(DisplayWidth(KeepEnd(c.text, c.columns)), c.columns);
  }
}

TEST(ProgressLayout, FitsTheTerminalLeavingTheLastColumnFree) {
  const std::string figures = "12/6000 个文件  1.2 MiB/2.0 GiB  300.0 MiB/s  剩余 7 秒";
  const std::string name = "/home/player/游戏/Tavrin/Tavrin_Data/存档/第一关存档文件.sav";
  for (std::size_t columns = 1; columns <= 200; ++columns) {
    const std::string line = LayoutProgressLine(figures, name, columns);
    EXPECT_LE(DisplayWidth(line), columns - 1) << columns;
    EXPECT_EQ(line, Drawable(line)) << "valid UTF-8 without controls at " << columns;
    EXPECT_EQ(line.rfind(KeepStart(figures, columns - 1), 0), 0u) << "figures first";
  }
  EXPECT_EQ(LayoutProgressLine(figures, name, 200), figures + "  " + name);
  EXPECT_EQ(LayoutProgressLine(figures, name, 0), LayoutProgressLine(figures, name, 80));
  const std::string at80 = LayoutProgressLine(figures, name, 80);
  EXPECT_EQ(DisplayWidth(at80), 79u) << at80;
  EXPECT_NE(at80.find("..."), std::string::npos);
  EXPECT_EQ(at80.substr(at80.size() - 4), ".sav") << "the end of the name is kept";
}

TEST(ProgressLayout, ANameThatDoesNotFitIsLeftOut) {
  EXPECT_EQ(LayoutProgressLine("12 个文件", "/a/long/name", 14), "12 个文件");
  EXPECT_EQ(LayoutProgressLine("12 个文件", "/a/long/name", 16), "12 个文件  ...e");
  EXPECT_EQ(LayoutProgressLine("12 个文件", "", 80), "12 个文件");
  EXPECT_EQ(LayoutProgressLine("12 个文件", "a\nb", 80), "12 个文件  a?b");
}

}  // namespace
