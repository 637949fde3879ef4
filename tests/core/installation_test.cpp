// One whole verification: the outcome for each way an installation can or cannot be checked.
#include "verify/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "support/forge_crc.h"
#include "support/temp_tree.h"

namespace {

using verify::VerifyStatus;

// The checksum of a file that holds "abc", the contents the cases give to both catalogued files
// when they are to be correct.
constexpr std::uint32_t kAbc = 0x352441C2;
// Relative to the tree, not to the game folder. Its contents tell the release when there is no
// marker.
const char* kAssembly = "game/Tavrin_Data/Managed/Assembly-CSharp.dll";

// Counts what the observer is told.
class Counting : public verify::VerifyObserver {
 public:
  void OnStart(std::uint64_t files, std::uint64_t bytes) override {
    started = true;
    total_files = files;
    total_bytes = bytes;
  }
  // Called for missing files as well, so this counts the entries checked, not the files found.
  void OnEntry(const platform::NativePath&) override { ++entries; }
  bool started = false;
  std::uint64_t total_files = 0;
  std::uint64_t total_bytes = 0;
  int entries = 0;
};

// start/ holds catalogue "1.0.3" with two entries; game/ is empty.
class InstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("start/1.0.3",
               catalogue::SerializeCatalogue({{u"/a.txt", kAbc}, {u"/sub/b.bin", kAbc}}));
    tree.MakeDir("game");
  }
  // Passes the fixture's own observer each time; what an earlier call left in it stays unless the
  // test resets it.
  verify::Verification Verify(const verify::VerifyOptions& options = {}) {
    return verify::VerifyInstallation(tree.Path("game"), tree.Path("start"),
                                      verify::StandardVersionTable(), options, &observer);
  }
  TempTree tree;
  Counting observer;
};

TEST_F(InstallationTest, EachOutcomeWithItsReleaseAndWhatWasChecked) {
  struct Case {
    const char* name;
    // Works on the one tree that all cases share, so files pile up and the order counts: the first
    // case needs a folder with no main assembly, and the second leaves one behind that later cases
    // still have.
    std::function<void(const TempTree&)> prepare;
    VerifyStatus status;
    // Without a value when no release could be told; an empty marker gives an empty string
    // instead, which is a different outcome.
    std::optional<std::string> release;
    bool ok;
    int entries_checked;
  };
  const Case cases[] = {
      {"not a game directory", [](const TempTree&) {}, VerifyStatus::kWrongDirectory, std::nullopt,
       false, 0},
      {"main assembly of no release",
       [](const TempTree& t) { t.Write(kAssembly, "another build"); },
       VerifyStatus::kUnknownAssembly, std::nullopt, false, 0},
      {"release without a catalogue",
       [](const TempTree& t) { t.Write("game/Launcher.tav", "1.0.9"); }, VerifyStatus::kNoCatalogue,
       "1.0.9", false, 0},
      {"empty marker", [](const TempTree& t) { t.Write("game/Launcher.tav", ""); },
       VerifyStatus::kNoCatalogue, "", false, 0},
      {"catalogue without a record",
       [](const TempTree& t) {
         t.Write("game/Launcher.tav", "1.0.2");
         // The catalogue exists but holds no entry, which is kept apart from kNoCatalogue so that
         // checking nothing is never taken for success.
         t.Write("start/1.0.2", "");
       },
       VerifyStatus::kEmptyCatalogue, "1.0.2", false, 0},
      {"one file missing",
       [](const TempTree& t) {
         // The marker decides here, although the unknown assembly of the second case is still in
         // place. Only a.txt is written, so b.bin is missing, yet both entries are checked.
         t.Write("game/Launcher.tav", "1.0.3");
         t.Write("game/a.txt", "abc");
       },
       VerifyStatus::kChecked, "1.0.3", false, 2},
      {"release from the main assembly, all correct",
       [](const TempTree& t) {
         // Replaces the unknown assembly with contents made to have the checksum listed for 1.0.3;
         // the marker is gone by then, so the release has to come from here.
         t.Write(kAssembly, WithCrc("build", 0x4D25F17B));
         t.Write("game/a.txt", "abc");
         t.Write("game/sub/b.bin", "abc");
       },
       VerifyStatus::kChecked, "1.0.3", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker left by the case before would name the release and hide what this case is about. In
    // the first round there is none to remove.
    tree.Remove("game/Launcher.tav");
    c.prepare(tree);
    // The observer is shared too, and its entry count would otherwise add up over the cases.
    observer = Counting();
    const verify::Verification result = Verify();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.release, c.release);
    EXPECT_EQ(result.ok(), c.ok);
    EXPECT_EQ(observer.entries, c.entries_checked);
    EXPECT_EQ(observer.started, c.entries_checked > 0) << "told the start only when checking";
  }
}

TEST_F(InstallationTest, MarkerWrittenOnceAndTotalsAndUnlistedOnRequest) {
  // No marker is written by the test, so the first run has to find 1.0.3 from the assembly and
  // record it. The file b.bin is left out on purpose.
  tree.Write(kAssembly, WithCrc("build", 0x4D25F17B));
  tree.Write("game/a.txt", "abc");
  tree.Write("game/stray.dll", "x");
  verify::VerifyOptions options;
  options.find_unlisted = true;
  options.measure_total = true;
  const verify::Verification first = Verify(options);
  EXPECT_TRUE(first.marker_written);
  EXPECT_EQ(tree.Read("game/Launcher.tav"), "1.0.3");
  EXPECT_EQ(observer.total_files, 2u);
  // The 3 bytes are those of a.txt. The absent b.bin counts among the 2 files but adds no bytes,
  // and the assembly and stray.dll are not in the catalogue.
  EXPECT_EQ(observer.total_bytes, 3u) << "only the catalogued files that are there";
  // Has to hold before the first problem is read on the next line, so a failure stops the test
  // here.
  ASSERT_EQ(first.report.problems.size(), 1u);
  EXPECT_EQ(first.report.problems[0].path, u"/sub/b.bin");
  std::vector<std::u16string> unlisted;
  for (const verify::Problem& p : first.unlisted) unlisted.push_back(p.path);
  std::sort(unlisted.begin(), unlisted.end());  // in walk order, which the listing decides
  EXPECT_EQ(unlisted, (std::vector<std::u16string>{u"/Tavrin_Data/Managed/Assembly-CSharp.dll",
                                                   u"/stray.dll"}))
      << "the marker just written is no stray";

  // Runs on the same tree and observer with default options. The marker from the first run is
  // there, so it is not written again, and the 0 bytes checked below must have been reported anew,
  // since the observer held 3.
  const verify::Verification second = Verify();
  EXPECT_FALSE(second.marker_written);
  EXPECT_EQ(observer.total_bytes, 0u) << "not measured unless asked";
  EXPECT_TRUE(second.unlisted.empty()) << "not looked for unless asked";
}

}  // namespace
