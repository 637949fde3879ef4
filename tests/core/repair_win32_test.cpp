// Repairing on Windows against the real system: a file the running game holds open is reported in
// use and left whole while the others are repaired.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "platform/platform.h"
#include "repair/repair.h"
#include "support/temp_tree.h"

namespace {

using repair::RepairFailure;
using repair::RepairOutcome;

const std::string kProgram = "the game's program";
const std::string kData = "the game's data";

std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

// start/ holds catalogue "1.0.3" naming /Tavrin.exe and /level0; game/ (marker 1.0.3) holds
// broken copies of both, good/ the catalogued ones.
void MakeBrokenInstallation(const TempTree& tree) {
  tree.Write("start/1.0.3", catalogue::SerializeCatalogue(
                                {{u"/Tavrin.exe", Crc(kProgram)}, {u"/level0", Crc(kData)}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("game/Tavrin.exe", "old program");
  tree.Write("game/level0", "old data");
  tree.Write("good/Tavrin.exe", kProgram);
  tree.Write("good/level0", kData);
}

repair::RepairResult Repair(const TempTree& tree) {
  return repair::RepairFromFolder(tree.Path("game"),
                                  verify::CatalogueSearch{tree.Path("start"), {}},
                                  verify::StandardVersionTable(), tree.Path("good"), {});
}

// The file held open, as long as it lives, by another handle that shares only share: as the
// running game holds its files.
class HeldFile {
 public:
  HeldFile(const platform::NativePath& path, DWORD share)
      : m_handle(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (held()) CloseHandle(m_handle);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

TEST(RepairInUse, AFileTheRunningGameHoldsIsReportedAndLeftWholeTheOthersAreRepaired) {
  struct Case {
    const char* name;
    DWORD share;
  };
  const Case cases[] = {
      {"held without sharing deletion (a file the game reads)", FILE_SHARE_READ},
      {"held sharing deletion but not writing (as a program's own running file)",
       FILE_SHARE_READ | FILE_SHARE_DELETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeBrokenInstallation(tree);
    {
      const HeldFile game_running(tree.Path("game/Tavrin.exe"), c.share);
      ASSERT_TRUE(game_running.held()) << "error " << GetLastError();
      const repair::RepairResult result = Repair(tree);
      ASSERT_EQ(result.files.size(), 2u);
      const repair::FileRepair& program = result.files[0];
      EXPECT_EQ(program.key, u"/Tavrin.exe");
      EXPECT_EQ(program.outcome, RepairOutcome::kFailed);
      EXPECT_EQ(program.failure, RepairFailure::kInUse);
      EXPECT_EQ(program.error.code(), EBUSY);
      EXPECT_EQ(result.files[1].outcome, RepairOutcome::kRepaired);
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(tree.Read("game/Tavrin.exe"), "old program");
      EXPECT_EQ(ReadWholeFile(TestPath(program.backup)), "old program");
      EXPECT_EQ(tree.Read("game/level0"), kData);
      EXPECT_EQ(tree.Names("game"),
                (std::vector<std::string>{".tavrin-doctor-backup", "Launcher.tav", "Tavrin.exe",
                                          "level0"}))
          << "no temporary is left beside the file";
    }
    // The game closed: the next run replaces the file.
    const repair::RepairResult again = Repair(tree);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(tree.Read("game/Tavrin.exe"), kProgram);
  }
}

// The folders on the way to a file are held while it is repaired: at the moment its temporary is
// made, renaming its folder away (to put a junction in its place) is refused, and the file is
// repaired where it was.
TEST(RepairHeldWay, AFolderOnTheWayCannotBeRenamedWhileItsFileIsRepaired) {
  TempTree tree;
  tree.Write("start/1.0.3", catalogue::SerializeCatalogue({{u"/sub/level1", Crc(kData)}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("game/sub/level1", "old data");
  tree.Write("good/sub/level1", kData);
  bool tried = false;
  bool moved = false;
  platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode*) {
    if (!tried && path.find(L"sub/.level1.") != platform::NativePath::npos) {
      tried = true;
      moved = MoveFileExW(tree.Path("game/sub").c_str(), tree.Path("game/sub-moved").c_str(), 0);
    }
    return false;
  };
  const repair::RepairResult result = Repair(tree);
  platform::Faults() = {};
  EXPECT_TRUE(tried);
  EXPECT_FALSE(moved);
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(tree.Read("game/sub/level1"), kData);
  EXPECT_FALSE(tree.Exists("game/sub-moved"));
}

}  // namespace
