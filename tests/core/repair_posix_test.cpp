// Repairing where POSIX can show more: symbolic links in the game folder, a file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "platform/platform.h"
#include "repair/repair.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The CRC covers the string's full length, so it is the value a catalogue entry needs to accept
// exactly these bytes.
std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

// start/ holds catalogue "1.0.3" naming /a.txt and /sub/b.bin with the bytes in good/; game/ has
// the marker and whatever the case puts there.
void MakeInstallation(const TempTree& tree, const std::string& a, const std::string& b) {
  // Only the checksums of a and b go into the catalogue. game/ gets neither file here, so one that
  // a case leaves out counts as missing.
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue({{u"/a.txt", Crc(a)}, {u"/sub/b.bin", Crc(b)}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("good/a.txt", a);
  tree.Write("good/sub/b.bin", b);
}

repair::RepairResult Repair(const TempTree& tree) {
  return repair::RepairFromFolder(tree.Path("game"),
                                  verify::CatalogueSearch{tree.Path("start"), {}},
                                  verify::StandardVersionTable(), tree.Path("good"), {});
}

// Every name below root and its bytes (links as their target), to show nothing was written.
std::string Listing(const fs::path& root) {
  std::string listing;
  // The iterator does not descend into linked folders by default, so what lies behind a link needs
  // a listing of its own.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    listing += fs::relative(it->path(), root).generic_string() + "=";
    // This test comes before is_regular_file, which follows links and would show a linked file by
    // its target's bytes.
    if (it->is_symlink()) {
      listing += "->" + fs::read_symlink(it->path()).generic_string();
    } else if (it->is_regular_file()) {
      listing += ReadWholeFile(it->path().string());
    }
    listing += "\n";
  }
  return listing;
}

// Each case puts a link where b.bin or its folder belongs. The run must refuse with kLink and
// leave both the game folder and the link's target untouched.
TEST(RepairLinks, NothingIsWrittenThroughALinkInTheGameFolder) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;  // game/a.txt is always whole
    const char16_t* key;                           // the entry that must fail
  };
  const Case cases[] = {
      {"a linked folder on the way",
       [](const TempTree& t) {
         // outside/ is empty, so a repair that followed the link would show up as a new b.bin
         // there.
         t.MakeDir("outside");
         fs::create_directory_symlink(t.Path("outside"), t.Path("game/sub"));
       },
       u"/sub/b.bin"},
      {"a linked folder holding a broken copy",
       [](const TempTree& t) {
         t.Write("outside/b.bin", "broken");
         fs::create_directory_symlink(t.Path("outside"), t.Path("game/sub"));
       },
       u"/sub/b.bin"},
      {"a linked file",
       [](const TempTree& t) {
         t.Write("outside/b.bin", "broken");
         t.MakeDir("game/sub");
         fs::create_symlink(t.Path("outside/b.bin"), t.Path("game/sub/b.bin"));
       },
       u"/sub/b.bin"},
      {"a dangling link",
       [](const TempTree& t) {
         // The target's folder exists but the target does not, so opening the link for writing
         // would create outside/b.bin.
         t.MakeDir("outside");
         t.MakeDir("game/sub");
         fs::create_symlink(t.Path("outside/b.bin"), t.Path("game/sub/b.bin"));
       },
       u"/sub/b.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree, "abc", "second");
    tree.Write("game/a.txt", "abc");
    c.prepare(tree);
    // Both listings are taken after prepare and before the run. Links are listed by target, so an
    // equal game listing also shows that the link was not swapped for a plain file.
    const std::string outside = Listing(tree.Path("outside"));
    const std::string game = Listing(tree.Path("game"));
    const repair::RepairResult result = Repair(tree);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].key, c.key);
    EXPECT_EQ(result.files[0].outcome, repair::RepairOutcome::kFailed);
    EXPECT_EQ(result.files[0].failure, repair::RepairFailure::kLink);
    EXPECT_EQ(Listing(tree.Path("outside")), outside);
    EXPECT_EQ(Listing(tree.Path("game")), game);
    EXPECT_FALSE(result.ok());
  }
}

// Names below root that look like a temporary file.
std::vector<std::string> Temporaries(const fs::path& root) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// A game folder others may write to: the way is checked, then, at the moment the file's temporary
// is made, the folder is renamed away and a link to a folder outside takes its name. Nothing may
// be written outside, and the file fails as a link.
TEST(RepairLinks, AFolderSwappedForALinkAfterTheCheckFailsThatFileAndWritesNothingOutside) {
  struct Case {
    const char* name;
    bool named;  // the temporary has a name, as where the system has no unnamed files
  };
  for (const Case& c : {Case{"unnamed temporary", false}, Case{"named temporary", true}}) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree, "abc", "second");
    tree.Write("game/a.txt", "abc");
    tree.Write("game/sub/b.bin", "broken");
    tree.Write("outside/b.bin", "someone else's");
    const std::string outside = Listing(tree.Path("outside"));
    if (c.named) platform::Faults().fail_unnamed = [](platform::ErrorCode*) { return true; };
    bool swapped = false;
    platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode*) {
      if (!swapped && path.find("/game/sub/.b.bin.") != std::string::npos) {
        fs::rename(tree.Path("game/sub"), tree.Path("game/sub-moved"));
        fs::create_directory_symlink(tree.Path("outside"), tree.Path("game/sub"));
        swapped = true;
      }
      return false;
    };
    const repair::RepairResult result = Repair(tree);
    platform::Faults() = {};
    EXPECT_TRUE(swapped);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].outcome, repair::RepairOutcome::kFailed);
    EXPECT_EQ(result.files[0].failure, repair::RepairFailure::kLink);
    EXPECT_EQ(Listing(tree.Path("outside")), outside);
    EXPECT_EQ(tree.Read("game/sub-moved/b.bin"), "broken");
    EXPECT_EQ(Temporaries(tree.root()), std::vector<std::string>{});
  }
}

TEST(RepairLinks, ALinkInTheSourceIsReadThrough) {
  TempTree tree;
  MakeInstallation(tree, "abc", "second");
  tree.Write("game/a.txt", "abc");
  tree.Write("game/sub/b.bin", "broken");
  tree.Write("elsewhere/b.bin", "second");
  // The name has to be free, since create_symlink fails on an existing one.
  tree.Remove("good/sub/b.bin");
  fs::create_symlink(tree.Path("elsewhere/b.bin"), tree.Path("good/sub/b.bin"));
  const repair::RepairResult result = Repair(tree);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(tree.Read("game/sub/b.bin"), "second");
  // The repaired file must hold the bytes themselves, not be a link like its source.
  EXPECT_FALSE(fs::is_symlink(tree.Path("game/sub/b.bin")));
}

// The file-size limit stops the copy part way: the old file stays whole, no temporary is left,
// and without the limit the next run repairs it.
TEST(RepairLimits, AFileSizeLimitLeavesTheOldFileWhole) {
  TempTree tree;
  // 1 << 20 is 1048576 bytes, sixteen times the 65536-byte limit set below, so the copy cannot
  // finish.
  const std::string big(1 << 20, 'b');
  MakeInstallation(tree, "abc", big);
  tree.Write("game/a.txt", "abc");
  tree.Write("game/sub/b.bin", "old");
  // The limit is set in a child because a lowered hard limit cannot be raised again without
  // privilege, and the parent still has to repair the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process; when it is ignored, the write past the limit fails
    // with EFBIG and the repair can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const repair::RepairResult result = Repair(tree);
    const bool as_expected =
        result.files.size() == 1 && result.files[0].failure == repair::RepairFailure::kWriteFailed;
    // _exit leaves without returning into gtest or destroying tree, which the parent still uses.
    // The verdict travels in the exit status, as a failed expectation recorded in the child would
    // not reach the parent.
    _exit(as_expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // This is false if a signal ended the child, in which case the exit status below would mean
  // nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(tree.Read("game/sub/b.bin"), "old");
  EXPECT_EQ(Listing(tree.Path("game/sub")), "b.bin=old\n");
  EXPECT_TRUE(Repair(tree).ok());
  EXPECT_EQ(tree.Read("game/sub/b.bin"), big);
}

}  // namespace
