// What the next run removes of what an ended run left: only regular files of the temporaries'
// exact name form, only inside the folder held, and never one that a live run holds locked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

const char kLeftover[] = ".b.bin.tavrin-doctor-0123456789ab.tmp";
const char kPackLeftover[] = ".fix.zip.tavrin-doctor-v0v0v0v0v0v0.tmp";

platform::Folder Held(const TempTree& tree, const std::string& folder) {
  platform::Error error;
  platform::Folder held = platform::OpenFolder(tree.Path(folder), &error);
  EXPECT_TRUE(held) << error.code();
  return held;
}

TEST(LeftoverTemporaries, OnlyUnheldFilesOfTheExactFormAreRemoved) {
  TempTree tree;
  const std::vector<std::string> kept = {
      "b.bin",
      ".b.bin.tmp",                                // a user's own
      ".b.bin.0123456789ab.tmp",                   // an export's form, not repair's
      ".b.bin.tavrin-doctor-0123456789AB.tmp",     // not of the random part's letters
      ".b.bin.tavrin-doctor-0123456789abc.tmp",    // one unit too many
      ".b.bin.tavrin-doctor-0123456789a.tmp",      // one too few
      ".b.bin.tavrin-doctor-0123456789ab.tmp.gz",  // something after the end
      "b.bin.tavrin-doctor-0123456789ab.tmp",      // no leading dot
  };
  for (const std::string& name : kept) tree.Write("game/" + name, "keep");
  tree.Write("game/" + std::string(kLeftover), "half a copy");
  tree.Write("game/" + std::string(kPackLeftover), "half a pack");
  tree.MakeDir("game/.c.tavrin-doctor-000000000000.tmp");  // a folder of that name
  tree.Write("outside/file", "someone else's");
  fs::create_symlink(tree.Path("outside/file"),
                     tree.Path("game/.d.tavrin-doctor-111111111111.tmp"));
  // A live run's temporary, locked as its writer holds it.
  tree.Write("game/.e.tavrin-doctor-222222222222.tmp", "being written");
  const int live = open(tree.Path("game/.e.tavrin-doctor-222222222222.tmp").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  const platform::Folder game = Held(tree, "game");
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(game), 2);
  close(live);

  std::vector<std::string> expected = kept;
  expected.push_back(".c.tavrin-doctor-000000000000.tmp");
  expected.push_back(".d.tavrin-doctor-111111111111.tmp");
  expected.push_back(".e.tavrin-doctor-222222222222.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree.Names("game"), expected);
  EXPECT_EQ(tree.Read("outside/file"), "someone else's");
}

TEST(LeftoverTemporaries, ATargetNarrowsThemToItsOwnName) {
  TempTree tree;
  tree.Write("out/" + std::string(kLeftover), "another file's");
  tree.Write("out/" + std::string(kPackLeftover), "half a pack");
  tree.Write("out/.fix.zip.old.tavrin-doctor-v0v0v0v0v0v0.tmp", "a longer name's");
  const platform::Folder out = Held(tree, "out");
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(out, "fix.zip"), 1);
  EXPECT_EQ(tree.Names("out"),
            (std::vector<std::string>{kLeftover, ".fix.zip.old.tavrin-doctor-v0v0v0v0v0v0.tmp"}));
}

TEST(LeftoverTemporaries, TheNameFormIsRecognisedForEveryNameLength) {
  for (const std::size_t length : {1u, 100u, 223u, 224u, 255u}) {
    SCOPED_TRACE(length);
    const platform::NativePath name(length, 'n');
    const platform::NativePath temporary = platform::TemporaryFileName(name);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(platform::IsTemporaryFileName(temporary, name));
    EXPECT_TRUE(platform::IsTemporaryFileName(temporary));
    EXPECT_FALSE(platform::IsTemporaryFileName(temporary, "m" + name.substr(1)));
  }
}

}  // namespace
