// Repairing an installation from a good copy: what each broken file becomes, what is kept, what a
// failure at each step leaves behind, and that a plan writes nothing.
#include "repair/repair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using repair::RepairFailure;
using repair::RepairOutcome;

// These are the catalogued bytes of /a.txt and /sub/b.bin. The tests compare against them to tell
// a repaired or untouched file from a broken one.
const std::string kA = "abc";
const std::string kB = "the second file";

std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

// The bytes of a file the repair names (a backup), whatever the system's path form.
std::string ReadNative(const platform::NativePath& path) { return ReadWholeFile(TestPath(path)); }

// Every file and folder below root with its bytes (folders: "/"), links as "-> target"; names
// in UTF-8 with "/" between folders.
std::map<std::string, std::string> Snapshot(const TestPath& root) {
  // A map sorts by name, so two snapshots compare equal whatever order the directory iterator
  // returns.
  std::map<std::string, std::string> names;
  const fs::path top = PathOf(root);
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), top).generic_u8string();
    // Links are tested first because is_directory follows them, and a linked folder would
    // otherwise be recorded as a real one.
    if (it->is_symlink()) {
      names[name] = "-> " + fs::read_symlink(it->path()).generic_u8string();
    } else if (it->is_directory()) {
      // Folders get an entry too, so that an empty folder left behind shows up as a difference.
      names[name] = "/";
    } else {
      names[name] = ReadWholeFile(it->path().u8string());
    }
  }
  return names;
}

// Names below root that look like a replacement's temporary file.
std::vector<std::string> Temporaries(const TestPath& root) {
  std::vector<std::string> found;
  for (const auto& [name, bytes] : Snapshot(root)) {
    // The name is the whole path below root and must be longer than the suffix, so a bare ".tmp"
    // at the top does not count while "sub/.tmp" does.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
  }
  return found;
}

// start/ holds catalogue "1.0.3" naming /a.txt and /sub/b.bin; game/ (marker 1.0.3) and good/
// hold both files as catalogued.
void MakeInstallation(const TempTree& tree) {
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue({{u"/a.txt", Crc(kA)}, {u"/sub/b.bin", Crc(kB)}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  // The game starts whole. A test breaks files after this call, and what it breaks is what the run
  // should deal with.
  for (const char* folder : {"game/", "good/"}) {
    tree.Write(std::string(folder) + "a.txt", kA);
    tree.Write(std::string(folder) + "sub/b.bin", kB);
  }
}

repair::RepairResult Repair(const TempTree& tree, const repair::RepairOptions& options = {}) {
  return repair::RepairFromFolder(tree.Path("game"),
                                  verify::CatalogueSearch{tree.Path("start"), {}},
                                  verify::StandardVersionTable(), tree.Path("good"), options);
}

// The one file the run dealt with.
const repair::FileRepair& Only(const repair::RepairResult& result) {
  // An ASSERT cannot be used in a function that returns a value, so a wrong count is only
  // recorded, and an empty list yields a static blank entry instead of calling front() on nothing.
  // Otherwise the reference points into result, which therefore has to be a named object that
  // outlives it.
  EXPECT_EQ(result.files.size(), 1u);
  static const repair::FileRepair none;
  return result.files.empty() ? none : result.files.front();
}

// Clears the fault-injection seam when a test ends, however it ends.
struct FaultsCleared {
  ~FaultsCleared() { platform::Faults() = {}; }
};

// gtest builds a new fixture for each test, so every test starts with its own whole installation.
// TearDown also runs after a failed ASSERT, which keeps injected faults from leaking into the next
// test.
class RepairTest : public testing::Test {
 protected:
  void SetUp() override { MakeInstallation(tree); }
  void TearDown() override { platform::Faults() = {}; }
  repair::RepairResult Repair(const repair::RepairOptions& options = {}) {
    // The :: is needed because the member of the same name hides the free function.
    return ::Repair(tree, options);
  }
  TempTree tree;
};

// Each row breaks one file in its own way. The run must name that file and its problem, put the
// catalogued bytes back, and keep a backup exactly when there was an old file to keep.
TEST(RepairCases, EachKindOfBrokenFileIsReplacedAndTheOldOneKeptWhole) {
  const FaultsCleared cleared;
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    const char* key;
    verify::ProblemKind problem;
    std::optional<std::string> old_bytes;  // what the backup must hold; none when missing
  };
  const Case cases[] = {
      {"differing", [](const TempTree& t) { t.Write("game/a.txt", "abd and more"); }, "/a.txt",
       verify::ProblemKind::kDiffering, "abd and more"},
      {"missing", [](const TempTree& t) { t.Remove("game/a.txt"); }, "/a.txt",
       verify::ProblemKind::kMissing, std::nullopt},
      {"missing with its folder",
       [](const TempTree& t) {
         // The folder goes as well, so the repair has to make game/sub before it can put b.bin
         // there.
         t.Remove("game/sub/b.bin");
         t.Remove("game/sub");
       },
       "/sub/b.bin", verify::ProblemKind::kMissing, std::nullopt},
      {"unreadable (the first open refused)",
       [](const TempTree& t) {
         const platform::NativePath path = t.Path("game/sub/b.bin");
         // The flag is held by shared_ptr because a lambda's captures are const when it is called
         // and std::function may copy it; every copy then sees the same flag.
         auto refused = std::make_shared<bool>(false);
         // Only the first open of this one path is refused, so the first check finds it unreadable
         // while later opens succeed. The bytes on disk were never changed, which is why the
         // backup must hold kB.
         platform::Faults().fail_open = [path, refused](const platform::NativePath& opened,
                                                        platform::ErrorCode* error) {
           if (opened != path || *refused) return false;
           *refused = true;
           *error = EACCES;
           return true;
         };
       },
       "/sub/b.bin", verify::ProblemKind::kUnreadable, kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;  // each case on a fresh tree
    MakeInstallation(tree);
    c.prepare(tree);
    const repair::RepairResult result = Repair(tree);
    // The hooks are cleared per case, since the guard above acts only when the whole test ends and
    // a leftover hook would reach the next row.
    platform::Faults() = {};
    ASSERT_EQ(result.status, repair::RepairStatus::kRan);
    const repair::FileRepair& file = Only(result);
    // The key is widened one character at a time, which is correct here because the keys are plain
    // ASCII.
    EXPECT_EQ(file.key, std::u16string(c.key, c.key + std::char_traits<char>::length(c.key)));
    EXPECT_EQ(file.problem, c.problem);
    EXPECT_EQ(file.outcome, RepairOutcome::kRepaired);
    ASSERT_TRUE(result.after.has_value());
    EXPECT_TRUE(result.after->ok());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(tree.Read("game/a.txt"), kA);
    EXPECT_EQ(tree.Read("game/sub/b.bin"), kB);
    EXPECT_TRUE(Temporaries(tree.root()).empty());
    if (c.old_bytes) {
      const fs::path folder = fs::path(result.backup_folder);
      EXPECT_EQ(folder.parent_path(), PathOf(tree.Path("game/.tavrin-doctor-backup")));
      // The backup folder's name is eight digits, T, six digits and Z, as in a compact UTC time
      // stamp.
      EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9]{8}T[0-9]{6}Z")))
          << folder;
      // The key starts with "/", and on POSIX appending an absolute path with / discards the left
      // side. relative_path turns "/a.txt" into "a.txt", so the result stays below folder.
      EXPECT_EQ(fs::path(file.backup), folder / fs::path(c.key).relative_path());
      EXPECT_EQ(ReadNative(file.backup), *c.old_bytes);
    } else {
      // A missing file leaves nothing to keep, so not even the backup root may appear.
      EXPECT_TRUE(file.backup.empty());
      EXPECT_TRUE(result.backup_folder.empty());
      EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup"));
    }
  }
}

TEST_F(RepairTest, ASecondRunFindsNothingToDo) {
  tree.Write("game/a.txt", "old");
  ASSERT_TRUE(Repair().ok());
  // The snapshot is taken after the first repair and so includes its backup. Equality later shows
  // that the second run added neither a backup folder nor anything else.
  const auto before = Snapshot(tree.root());
  const repair::RepairResult again = Repair();
  EXPECT_TRUE(again.ok());
  EXPECT_TRUE(again.files.empty());
  EXPECT_TRUE(again.backup_folder.empty());
  EXPECT_EQ(Snapshot(tree.root()), before);
}

TEST_F(RepairTest, TheFinalCheckReadsAgainOnlyTheFilesItDealtWith) {
  // Repairing a few files of a large game costs one verification, not two: the files repair
  // never writes keep the first check's result.
  tree.Write("game/a.txt", "old");
  auto opened = std::make_shared<std::map<platform::NativePath, int>>();
  // The hook returns false for every path, so it refuses nothing and merely counts the opens.
  platform::Faults().fail_open = [opened](const platform::NativePath& path, platform::ErrorCode*) {
    ++(*opened)[path];
    return false;
  };
  const repair::RepairResult result = Repair();
  platform::Faults() = {};
  ASSERT_TRUE(result.after.has_value());
  EXPECT_TRUE(result.after->ok());
  EXPECT_EQ(result.after->report.files, 2u);             // every entry accounted for
  EXPECT_EQ((*opened)[tree.Path("game/sub/b.bin")], 1);  // the first check only
  // Read by the first check and again by the final one.
  EXPECT_GE((*opened)[tree.Path("game/a.txt")], 2);

  // A file that is still broken afterwards is in the final verification.
  tree.Write("game/a.txt", "old again");
  // With the source spoiled too, the second run cannot repair a.txt, and the final check has to
  // report it again.
  tree.Write("good/a.txt", "not the catalogue's");
  const repair::RepairResult differs = Repair();
  ASSERT_TRUE(differs.after.has_value());
  ASSERT_EQ(differs.after->report.problems.size(), 1u);
  EXPECT_EQ(differs.after->report.problems.front().path, u"/a.txt");
  EXPECT_FALSE(differs.ok());
}

TEST_F(RepairTest, BackupsGoToTheNamedFolderAndByCopyWhereNoHardLinkCanBeMade) {
  tree.Write("game/a.txt", "old bytes");
  // Every hard link is refused with EXDEV, the error for linking across file systems, so the
  // backup can only come about by copying.
  platform::Faults().fail_link = [](const platform::NativePath&, platform::ErrorCode* error) {
    *error = EXDEV;
    return true;
  };
  repair::RepairOptions options;
  options.backup_root = tree.Path("kept");
  const repair::RepairResult result = Repair(options);
  EXPECT_TRUE(result.ok());
  // The named folder is the parent: the run still makes a folder of its own inside it.
  EXPECT_EQ(fs::path(result.backup_folder).parent_path(), PathOf(tree.Path("kept")));
  EXPECT_EQ(ReadNative(Only(result).backup), "old bytes");
  EXPECT_EQ(tree.Read("game/a.txt"), kA);
  EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup"));
}

// When the source cannot supply the catalogued bytes, the game file must stay as it was, with no
// backup and no temporary file. The plan and the real run must give the same reason.
TEST(RepairCases, NoGoodCopyLeavesTheFileAsItWas) {
  const FaultsCleared cleared;
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare_source;
    RepairOutcome outcome;
    // This is the checksum of the source's bytes where they could be read, and 0 where there was
    // no file to read.
    std::uint32_t source_crc;
  };
  const Case cases[] = {
      {"source differs", [](const TempTree& t) { t.Write("good/a.txt", "abX"); },
       RepairOutcome::kSourceDiffers, Crc("abX")},
      {"source lacks the file", [](const TempTree& t) { t.Remove("good/a.txt"); },
       RepairOutcome::kNoSource, 0},
      {"source has a folder there",
       [](const TempTree& t) {
         t.Remove("good/a.txt");
         // A folder now has the file's name, so the source exists but cannot be read as a file.
         // That is a failure, not a missing source.
         t.MakeDir("good/a.txt");
       },
       RepairOutcome::kFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree);
    tree.Write("game/a.txt", "broken");
    c.prepare_source(tree);
    // Neither run changes the tree, so the real run meets the same state that the plan saw.
    for (const bool dry_run : {true, false}) {
      repair::RepairOptions options;
      options.dry_run = dry_run;
      const repair::RepairResult result = Repair(tree, options);
      const repair::FileRepair& file = Only(result);
      EXPECT_EQ(file.outcome, c.outcome);
      EXPECT_EQ(file.source_crc, c.source_crc);
      EXPECT_FALSE(result.ok());
      // A plan changes nothing, so it has no final verification; a real run has one even when it
      // repaired nothing.
      EXPECT_EQ(result.after.has_value(), !dry_run);
    }
    EXPECT_EQ(tree.Read("game/a.txt"), "broken");
    EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup"));
    EXPECT_TRUE(Temporaries(tree.root()).empty());
  }
}

// The rows follow the order of a replacement: write the copy, close it, back up the old file,
// rename the copy into place. A fault before the backup leaves no backup folder, while one at the
// rename leaves a backup of the old bytes.
TEST(RepairCases, AFailureAtAnyStepLeavesEveryFileWholeAndASecondRunCompletes) {
  const FaultsCleared cleared;
  struct Case {
    const char* name;
    std::function<void()> inject;
    RepairFailure failure;
    bool backup_kept;  // the step came after the backup
  };
  const Case cases[] = {
      {"disk full in the middle of the copy",
       [] {
         // The counter lets the first write through and fails the second and later ones: 1 < 2
         // passes, 2 < 2 does not. The copy therefore stops with part of its bytes already
         // written.
         auto calls = std::make_shared<int>(0);
         platform::Faults().fail_write = [calls](platform::ErrorCode* error) {
           if (++*calls < 2) return false;
           *error = ENOSPC;
           return true;
         };
       },
       RepairFailure::kWriteFailed, false},
      {"flush refused",
       [] {
         // All writes succeed here and the error comes only at close. It has to count as a failed
         // write, or an incomplete copy could replace the old file.
         platform::Faults().fail_close = [](platform::ErrorCode* error) {
           *error = EFBIG;
           return true;
         };
       },
       RepairFailure::kWriteFailed, false},
      {"interrupted after the backup",
       [] {
         // EIO stands for any rename error without a meaning of its own and is reported as
         // kReplaceFailed.
         platform::Faults().fail_rename = [](const platform::NativePath&,
                                             platform::ErrorCode* error) {
           *error = EIO;
           return true;
         };
       },
       RepairFailure::kReplaceFailed, true},
      {"the game holds the file",
       [] {
         // This is the same step as in the row above, but EBUSY must be told apart and reported as
         // kInUse.
         platform::Faults().fail_rename = [](const platform::NativePath&,
                                             platform::ErrorCode* error) {
           *error = EBUSY;
           return true;
         };
       },
       RepairFailure::kInUse, true},
  };
  // Large enough for several chunks, so that a write can fail in the middle.
  const std::string big(3 * 256 * 1024 + 17, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("start/1.0.3",
               catalogue::SerializeCatalogue({{u"/a.txt", Crc(kA)}, {u"/big.bin", Crc(big)}}));
    tree.Write("game/Launcher.tav", "1.0.3");
    // a.txt is whole, so big.bin is the single file that Only expects in either run.
    tree.Write("game/a.txt", kA);
    tree.Write("game/big.bin", "old big");
    tree.Write("good/a.txt", kA);
    tree.Write("good/big.bin", big);
    c.inject();
    const repair::RepairResult first = Repair(tree);
    // The fault must be gone before the second run, which has to succeed from whatever the first
    // one left.
    platform::Faults() = {};
    const repair::FileRepair& file = Only(first);
    EXPECT_EQ(file.outcome, RepairOutcome::kFailed);
    EXPECT_EQ(file.failure, c.failure);
    EXPECT_FALSE(first.ok());
    EXPECT_EQ(tree.Read("game/big.bin"), "old big");
    EXPECT_TRUE(Temporaries(tree.root()).empty());
    // backup_folder is empty unless a backup was made, so this checks both directions at once.
    EXPECT_EQ(!first.backup_folder.empty(), c.backup_kept);
    if (c.backup_kept) {
      EXPECT_EQ(ReadNative(file.backup), "old big");
    }

    const repair::RepairResult second = Repair(tree);
    EXPECT_EQ(Only(second).outcome, RepairOutcome::kRepaired);
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(tree.Read("game/big.bin"), big);
  }
}

TEST_F(RepairTest, FoldersMadeForACopyThatIsNotTakenAreRemovedAgain) {
  tree.Remove("game/sub/b.bin");
  tree.Remove("game/sub");
  // The source has the file but with the wrong bytes, so the copy is dropped although its folder
  // did not exist in the game.
  tree.Write("good/sub/b.bin", "not the catalogued bytes");
  const repair::RepairResult result = Repair();
  EXPECT_EQ(Only(result).outcome, RepairOutcome::kSourceDiffers);
  // An empty game/sub would be a change to the game folder even though nothing was repaired.
  EXPECT_FALSE(tree.Exists("game/sub"));
  EXPECT_TRUE(Temporaries(tree.root()).empty());
}

TEST_F(RepairTest, AFileThatFailsDoesNotStopTheOthers) {
  tree.Write("game/a.txt", "old a");
  tree.Write("game/sub/b.bin", "old b");
  const platform::NativePath a = tree.Path("game/a.txt");
  platform::Faults().fail_rename = [](const platform::NativePath& from,
                                      platform::ErrorCode* error) {
    // from is the temporary file about to be renamed. The one for a.txt has ".a.txt." in its name,
    // so its rename is refused while the one for b.bin goes through.
    if (from.find(TAVRIN_NATIVE(".a.txt.")) == platform::NativePath::npos) return false;
    *error = EBUSY;
    return true;
  };
  const repair::RepairResult result = Repair();
  // Both entries must be present even though the first one failed; they are indexed below in
  // catalogue order, a.txt before b.bin.
  ASSERT_EQ(result.files.size(), 2u);
  EXPECT_EQ(result.files[0].failure, RepairFailure::kInUse);
  EXPECT_EQ(result.files[1].outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(tree.Read("game/a.txt"), "old a");
  EXPECT_EQ(tree.Read("game/sub/b.bin"), kB);
  ASSERT_TRUE(result.after.has_value());
  // The final check lists just the file that failed, so the repair of b.bin counted.
  ASSERT_EQ(result.after->report.problems.size(), 1u);
  EXPECT_EQ(result.after->report.problems[0].path, u"/a.txt");
}

// These runs must stop before any file is considered: the status says why, and files stays empty
// although a.txt is broken.
TEST(RepairCases, NothingCanBeDone) {
  const FaultsCleared cleared;
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    repair::RepairStatus status;
  };
  const Case cases[] = {
      {"source is a file",
       [](const TempTree& t) {
         // The whole folder has to go before a plain file can take the name good.
         fs::remove_all(PathOf(t.Path("good")));
         t.Write("good", "");
       },
       repair::RepairStatus::kSourceNotFolder},
      {"source missing", [](const TempTree& t) { fs::remove_all(PathOf(t.Path("good"))); },
       repair::RepairStatus::kSourceNotFolder},
      {"no catalogue for the release",
       [](const TempTree& t) { t.Write("game/Launcher.tav", "1.0.9"); },
       repair::RepairStatus::kCannotCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree);
    tree.Write("game/a.txt", "broken");
    c.prepare(tree);
    const repair::RepairResult result = Repair(tree);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(tree.Read("game/a.txt"), "broken");
  }
}

// The sample installation has no marker: a plan must find the release without writing one.
TEST(RepairDryRun, WritesNothingAtAllNotEvenTheMarker) {
  TempTree tree;
  CopySampleInstallation(tree);
  // The good copy is taken before any damage is done, so it starts out identical to the sample.
  fs::copy(PathOf(tree.Path("game")), PathOf(tree.Path("good")), fs::copy_options::recursive);
  tree.Write("game/UnityPlayer.dll", "damaged");
  tree.Remove("game/Tavrin_Data/StreamingAssets/intro.wmv.bin");
  // With the folder gone as well, a real run would have to create it; the plan must not.
  tree.Remove("game/Tavrin_Data/StreamingAssets");
  // level0 is spoiled on both sides, so the plan has to read the source to find that it cannot
  // help.
  tree.Write("good/Tavrin_Data/level0", "not the catalogued bytes");
  tree.Write("game/Tavrin_Data/level0", "damaged too");
  const auto before = Snapshot(tree.root());
  repair::RepairOptions options;
  options.dry_run = true;
  const repair::RepairResult plan =
      repair::RepairFromFolder(tree.Path("game"), verify::CatalogueSearch{tree.root(), {}},
                               verify::StandardVersionTable(), tree.Path("good"), options);
  // The snapshot spans the whole tree, so a write in good/ or beside the catalogue would show as
  // well as one in game/.
  EXPECT_EQ(Snapshot(tree.root()), before);
  EXPECT_FALSE(tree.Exists("game/Launcher.tav"));
  EXPECT_EQ(plan.before.release, std::optional<std::string>("1.0.3"));
  EXPECT_FALSE(plan.after.has_value());
  std::map<std::u16string, RepairOutcome> outcomes;
  // Outcomes are keyed by file, so the comparison does not depend on the order of the plan.
  // Equality also rules out entries for undamaged files.
  for (const repair::FileRepair& file : plan.files) outcomes[file.key] = file.outcome;
  const std::map<std::u16string, RepairOutcome> expected = {
      {u"/Tavrin_Data/StreamingAssets/intro.wmv.bin", RepairOutcome::kWouldRepair},
      {u"/Tavrin_Data/level0", RepairOutcome::kSourceDiffers},
      {u"/UnityPlayer.dll", RepairOutcome::kWouldRepair}};
  EXPECT_EQ(outcomes, expected);
}

}  // namespace
