// The installation walk: which files get records, under which keys, and what is left out.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/walk.h"
#include "checksum/crc32.h"
#include "platform/path_text.h"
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
  EXPECT_EQ(recorder.reasons[0], LeftOut::kCannotList);
  EXPECT_EQ(recorder.errors[0], platform::Error(EACCES, game.Path("locked")))
      << "the error names the directory that could not be listed";
}

// More files than the walk reads in one batch, and a directory that cannot be listed between
// them: one thread or several, the observer hears the same things in the same order.
TEST(Walk, EveryNumberOfWorkersWalksAlike) {
  TempTree game;
  constexpr int kFiles = 4500;
  for (int i = 0; i < kFiles; ++i) {
    game.Write("d" + std::to_string(i % 7) + "/f" + std::to_string(i), std::to_string(i));
  }
  game.Write("locked/x", "x");
  platform::Faults().fail_list = [&](const platform::NativePath& dir) {
    return dir == game.Path("locked");
  };
  Recorder one;
  const Catalogue alone = Walk(game.root(), &one, 1);
  Recorder four;
  const Catalogue together = Walk(game.root(), &four, 4);
  platform::Faults().fail_list = nullptr;
  EXPECT_EQ(alone.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(alone, together);
  EXPECT_EQ(one.files.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(one.files, four.files);
  EXPECT_EQ(one.skipped, (std::vector<platform::NativePath>{game.Path("locked")}));
  EXPECT_EQ(one.skipped, four.skipped);
  EXPECT_EQ(one.errors, four.errors);
}

// Folders nested sixty deep, each with files, more files in all than the walk holds at a time,
// and a folder that cannot be listed half way down: the workers take files while the walk is
// still going down, and every number of them gives the catalogue and the telling of one.
TEST(Walk, DeepFoldersOfManySmallFilesWalkAlikeWithEveryNumberOfWorkers) {
  TempTree game;
  constexpr int kLevels = 60;
  constexpr int kFilesPerLevel = 75;
  std::string folder;
  std::string locked;
  for (int level = 0; level < kLevels; ++level) {
    folder += "L" + std::to_string(level) + "/";
    for (int i = 0; i < kFilesPerLevel; ++i) {
      game.Write(folder + std::to_string(i), std::string(i % 5 == 0 ? 3000 : 1, 'a' + level % 26));
    }
    if (level == kLevels / 2) {
      locked = folder + "locked";
      game.Write(locked + "/x", "x");
    }
  }
  platform::Faults().fail_list = [&](const platform::NativePath& dir) {
    return dir == game.Path(locked);
  };
  Recorder one;
  const Catalogue alone = Walk(game.root(), &one, 1);
  ASSERT_EQ(alone.size(), static_cast<std::size_t>(kLevels * kFilesPerLevel));
  const std::string third_level(3000, 'c');
  EXPECT_EQ(alone.find(u"/L0/L1/L2/5")->second,
            checksum::Crc32Of(third_level.data(), third_level.size()));
  EXPECT_EQ(one.skipped, (std::vector<platform::NativePath>{game.Path(locked)}));
  for (unsigned workers : {2u, 7u}) {
    SCOPED_TRACE(workers);
    Recorder many;
    EXPECT_EQ(Walk(game.root(), &many, workers), alone);
    EXPECT_EQ(many.files, one.files) << "every file announced once, in walk order";
    EXPECT_EQ(many.skipped, one.skipped);
    EXPECT_EQ(many.errors, one.errors);
  }
  platform::Faults().fail_list = nullptr;
}

// Names whose order as UTF-16 code units differs from their order as bytes or by folder (a
// prefix before "/" or ".", a character beyond U+FFFF against one just below it), among more files
// than the walk holds at a time, and among fewer (the records then sorted in several runs and a
// part of one, merged at the end): every record is there once, with its own CRC, whatever order
// the listing gave them in.
TEST(Walk, RecordsOfEveryNameAreKeptWhateverTheListingOrder) {
  const std::vector<std::string> names = {"ab",           "ab.txt",       "ab-", "\xF0\x9F\x98\x80",
                                          "\xEE\x80\x80", "\xEF\xBD\x9A", "A",   "z"};
  for (std::size_t files : {std::size_t{4200}, std::size_t{700}}) {
    SCOPED_TRACE(files);
    TempTree game;
    std::vector<std::pair<std::string, std::string>> written;  // relative path, bytes
    for (std::size_t i = 0; i < files; ++i) {
      const std::string folder = names[i % names.size()] + "/" + names[i / 7 % names.size()];
      written.emplace_back(folder + "/" + std::to_string(i), std::to_string(i * 31));
    }
    for (const std::string& name : names) written.emplace_back(name + ".f", name);
    Catalogue expected;
    for (const auto& [path, bytes] : written) {
      game.Write(path, bytes);
      expected.emplace(platform::ToUtf16(platform::FromUtf8("/" + path)).value(),
                       checksum::Crc32Of(bytes.data(), bytes.size()));
    }
    for (unsigned workers : {1u, 3u}) {
      const Catalogue walked = Walk(game.root(), nullptr, workers);
      EXPECT_EQ(walked.size(), written.size()) << workers;
      EXPECT_EQ(walked, expected) << workers;
    }
  }
}

TEST(RelativeKey, CutsTheGameDirectoryLength) {
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g/a/b.txt"), 2), std::u16string(u"/a/b.txt"));
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g//b.txt"), 3), std::u16string(u"/b.txt"));
  EXPECT_EQ(catalogue::RelativeKey(TAVRIN_NATIVE("/g"), 5), std::nullopt);
}

}  // namespace
