// The installation walk: which files get records, under which keys, and what is left out.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/walk.h"
#include "checksum/crc32.h"
#include "support/temp_tree.h"
#include "support/walk_recorder.h"

namespace {

using catalogue::Catalogue;

TEST(Walk, EmptyDirectoryGivesNoRecords) {
  TempTree game;
  EXPECT_TRUE(Walk(game.root()).empty());
}

TEST(Walk, KeysKeepLetterCaseAndJoinWithSlashes) {
  TempTree game;
  game.Write("Tavrin.exe", "abc");
  game.Write("Tavrin_Data/Managed/Assembly-CSharp.dll", "123456789");
  game.Write("empty.bin", "");
  game.Write("\xE4\xB8\xAD\xE6\x96\x87/\xE5\x90\x8D.txt", "a");  // Chinese names
  const Catalogue expected = {{u"/Tavrin.exe", 0x352441C2},
                              {u"/Tavrin_Data/Managed/Assembly-CSharp.dll", 0xCBF43926},
                              {u"/empty.bin", 0},
                              {u"/\u4E2D\u6587/\u540D.txt", 0xE8B7BE43}};
  EXPECT_EQ(Walk(game.root()), expected);
  EXPECT_EQ(Walk(game.root() + "/"), expected) << "a trailing separator changes no key";
  EXPECT_EQ(Walk(game.root()), Walk(game.root())) << "two walks agree";
}

TEST(Walk, DotDirectoriesAreLeftOutAndDotFilesRecorded) {
  TempTree game;
  game.Write(".hidden/inside.txt", "x");
  game.Write("sub/.git/config", "x");
  game.Write(".dotfile", "abc");
  game.Write("sub/.keep", "abc");
  EXPECT_EQ(Walk(game.root()),
            (Catalogue{{u"/.dotfile", 0x352441C2}, {u"/sub/.keep", 0x352441C2}}));
}

TEST(Walk, UnlistableDirectoryContributesNothing) {
  TempTree game;
  game.Write("ok/a.txt", "abc");
  game.Write("locked/b.txt", "abc");
  platform::Faults().fail_list = [&](const platform::NativePath& dir) {
    return dir == game.Path("locked");
  };
  Recorder recorder;
  const Catalogue entries = Walk(game.root(), &recorder);
  platform::Faults().fail_list = nullptr;
  EXPECT_EQ(entries, (Catalogue{{u"/ok/a.txt", 0x352441C2}}));
  ASSERT_EQ(recorder.reasons.size(), 1u);
  EXPECT_EQ(recorder.reasons[0], catalogue::SkipReason::kCannotList);
}

TEST(RelativeKey, CutsTheGameDirectoryLength) {
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g/a/b.txt"), 2), std::u16string(u"/a/b.txt"));
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g//b.txt"), 3), std::u16string(u"/b.txt"));
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g"), 5), std::nullopt);
}

}  // namespace
