// The walk over what only POSIX file systems hold: links, FIFOs and names that are not text. The
// Windows counterparts (junctions, wide names) are in platform_win32_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "catalogue/walk.h"
#include "support/temp_tree.h"
#include "support/walk_recorder.h"

namespace {

using catalogue::Catalogue;

TEST(Walk, UnopenableEntriesAreSkippedAndTheWalkGoesOn) {
  TempTree game;
  game.Write("a.txt", "abc");
  ASSERT_EQ(symlink("nowhere", game.Path("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(game.Path("pipe").c_str(), 0600), 0);  // must not block the walk
  game.Write("z.txt", "abc");
  Recorder recorder;
  EXPECT_EQ(Walk(game.root(), &recorder),
            (Catalogue{{u"/a.txt", 0x352441C2}, {u"/z.txt", 0x352441C2}}));
  EXPECT_EQ(recorder.files.size(), 4u) << "every file is announced before it is opened";
  std::sort(recorder.skipped.begin(), recorder.skipped.end());  // listing order is the system's
  EXPECT_EQ(recorder.skipped,
            (std::vector<platform::NativePath>{game.Path("dangling"), game.Path("pipe")}));
  for (const platform::Error& error : recorder.errors) {
    EXPECT_NE(error.code(), 0) << "each unreadable file is left out with its cause";
  }
}

TEST(Walk, DirectoryLinksAreNotFollowedSoCyclesEnd) {
  TempTree game;
  game.Write("d/file.txt", "abc");
  ASSERT_EQ(symlink("..", game.Path("d/loop").c_str()), 0);
  ASSERT_EQ(symlink(game.Path("d").c_str(), game.Path("alias").c_str()), 0);
  ASSERT_EQ(symlink("d/file.txt", game.Path("file-link").c_str()), 0);
  EXPECT_EQ(Walk(game.root()),
            (Catalogue{{u"/d/file.txt", 0x352441C2}, {u"/file-link", 0x352441C2}}));
}

TEST(Walk, NamesThatAreNotTextGetNoRecordButAreReported) {
  TempTree game;
  game.Write("bad\xFF.txt", "abc");
  game.Write("good.txt", "abc");
  Recorder recorder;
  EXPECT_EQ(Walk(game.root(), &recorder), (Catalogue{{u"/good.txt", 0x352441C2}}));
  ASSERT_EQ(recorder.reasons.size(), 1u);
  EXPECT_EQ(recorder.reasons[0], LeftOut::kBadName);
}

}  // namespace
