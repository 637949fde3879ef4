// The walk over what only POSIX file systems hold: links, FIFOs and names that are not text. The
// Windows counterparts (junctions, wide names) are in platform_win32_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "catalogue/walk.h"
#include "checksum/crc32.h"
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

// Files removed while the walk goes on: each folder's listing first removes the "gone" files of
// the folders listed before it, which the readers may or may not have read yet. Each such file is
// then either recorded with its CRC (read in time) or left out as not found, named, never both and
// never silently; every other file is recorded.
TEST(Walk, FilesRemovedDuringTheWalkAreRecordedOrReportedMissing) {
  constexpr int kFolders = 12;
  constexpr int kFiles = 40;
  for (unsigned workers : {1u, 2u, 7u}) {
    SCOPED_TRACE(workers);
    TempTree game;
    for (int f = 0; f < kFolders; ++f) {
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "d" + std::to_string(f) + "/" + std::to_string(i);
        game.Write(name + ".gone", std::string(20000 + i, 'g'));
        game.Write(name + ".kept", "abc");
      }
    }
    std::vector<std::string> listed;
    platform::Faults().fail_list = [&](const platform::NativePath& dir) {
      for (const std::string& earlier : listed) {
        for (int i = 0; i < kFiles; ++i) game.Remove(earlier + "/" + std::to_string(i) + ".gone");
      }
      if (dir != game.root()) listed.push_back(dir.substr(game.root().size() + 1));
      return false;
    };
    Recorder recorder;
    const Catalogue entries = Walk(game.root(), &recorder, workers);
    platform::Faults().fail_list = nullptr;
    EXPECT_EQ(recorder.files.size(), static_cast<std::size_t>(2 * kFolders * kFiles));
    std::size_t gone_recorded = 0;
    for (const auto& [key, crc] : entries) {
      const std::size_t dot = key.rfind(u'.');
      if (key.substr(dot) != u".gone") {
        EXPECT_EQ(crc, 0x352441C2u);
        continue;
      }
      ++gone_recorded;
      std::size_t number = 0;  // the file's own: its name is its number
      for (std::size_t at = key.rfind(u'/') + 1; at < dot; ++at)
        number = number * 10 + (key[at] - u'0');
      const std::string bytes(20000 + number, 'g');
      EXPECT_EQ(crc, checksum::Crc32Of(bytes.data(), bytes.size())) << "read whole, before it went";
    }
    EXPECT_EQ(entries.size() - gone_recorded, static_cast<std::size_t>(kFolders * kFiles))
        << "every kept file recorded";
    EXPECT_EQ(gone_recorded + recorder.skipped.size(), static_cast<std::size_t>(kFolders * kFiles))
        << "each gone file recorded or left out";
    for (std::size_t i = 0; i < recorder.skipped.size(); ++i) {
      EXPECT_EQ(recorder.reasons[i], LeftOut::kUnreadable);
      EXPECT_EQ(recorder.errors[i].code(), ENOENT);
      const auto key = catalogue::RelativeKey(recorder.skipped[i], game.root().size());
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(entries.count(*key), 0u) << "left out and recorded both";
    }
  }
}

}  // namespace
