// Writing whole files: the in-place fallback, new files that must not exist before, and a file
// already written beside its target put in place once checked.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_tree.h"

namespace {

platform::ContentWriter Text(const std::string& text) {
  return [text](platform::File& file) { return file.Write(text.data(), text.size()); };
}

// Temporary files (and only they) cannot be created, as in a directory we may not write to.
void RefuseTemporaryFiles() {
  platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode* error) {
    *error = EACCES;
    return path.size() > 4 && path.compare(path.size() - 4, 4, TAVRIN_NATIVE(".tmp")) == 0;
  };
}

class FileWriting : public testing::Test {
 protected:
  void TearDown() override { platform::Faults() = {}; }
  TempTree dir;
};

TEST_F(FileWriting, WithoutATemporaryAnExistingFileIsWrittenInPlace) {
  RefuseTemporaryFiles();
  const TestPath existing = dir.Write("checkfile.dat", "old");
  EXPECT_EQ(platform::ReplaceFileContents(existing, Text("new")).status,
            platform::WriteStatus::kOk);
  EXPECT_EQ(dir.Read("checkfile.dat"), "new");
  const platform::WriteResult absent = platform::ReplaceFileContents(dir.Path("absent"), Text("x"));
  EXPECT_EQ(absent.status, platform::WriteStatus::kCannotCreate);
  EXPECT_EQ(absent.error.code(), EACCES);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"});
}

// Written in place, the file ends where the new contents end, whatever it held before.
TEST_F(FileWriting, AnInPlaceWriteEndsAtTheNewSize) {
  RefuseTemporaryFiles();
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"shorter", "an older and longer catalogue", "new"},
      {"longer", "old", std::string(100000, 'n')},
      {"same size", "old", "new"},
      {"empty", "old", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TestPath target = dir.Write("checkfile.dat", c.before);
    EXPECT_EQ(platform::ReplaceFileContents(target, Text(c.after)).status,
              platform::WriteStatus::kOk);
    EXPECT_EQ(dir.Read("checkfile.dat"), c.after);
  }
}

// Where the file must be written in place, a disk without room for the new contents is found
// out before the first old byte is overwritten.
TEST_F(FileWriting, AnInPlaceWriteWithoutRoomKeepsTheFile) {
  RefuseTemporaryFiles();
  platform::Faults().fail_reserve = [](platform::ErrorCode* error) {
    *error = ENOSPC;
    return true;
  };
  const TestPath target = dir.Write("checkfile.dat", "earlier export");
  const platform::WriteResult result =
      platform::ReplaceFileContents(target, Text(std::string(5000, 'n')));
  EXPECT_EQ(result.status, platform::WriteStatus::kWriteFailed);
  EXPECT_EQ(result.error.code(), ENOSPC) << "the real cause, not the temporary file's";
  EXPECT_EQ(dir.Read("checkfile.dat"), "earlier export");
}

// A file the user may not write is not replaced, even where the folder would let a rename do it.
TEST_F(FileWriting, AFileTheUserMayNotWriteIsNotReplaced) {
  const TestPath target = dir.Write("checkfile.dat", "earlier export");
  platform::Faults().fail_open = [target](const platform::NativePath& path,
                                          platform::ErrorCode* error) {
    *error = EACCES;
    return path == target;
  };
  const platform::WriteResult result = platform::ReplaceFileContents(target, Text("new"));
  EXPECT_EQ(result.status, platform::WriteStatus::kCannotCreate);
  EXPECT_EQ(result.error.code(), EACCES);
  EXPECT_EQ(dir.Read("checkfile.dat"), "earlier export");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"});
}

TEST_F(FileWriting, ANewFileNeverReplacesAnythingAndIsRemovedWhenCut) {
  dir.Write("taken", "mine");
  dir.MakeDir("directory");
  for (const char* name : {"taken", "directory"}) {
    const platform::WriteResult result = platform::CreateNewFile(dir.Path(name), Text("1.0.3"));
    EXPECT_EQ(result.status, platform::WriteStatus::kCannotCreate) << name;
    EXPECT_EQ(result.error.code(), EEXIST) << name;
  }
  EXPECT_EQ(dir.Read("taken"), "mine");
  platform::Faults().fail_write = [](platform::ErrorCode* error) {
    *error = ENOSPC;
    return true;
  };
  EXPECT_EQ(platform::CreateNewFile(dir.Path("marker"), Text("1.0.3")).status,
            platform::WriteStatus::kWriteFailed);
  EXPECT_FALSE(dir.Exists("marker")) << "a cut file would be taken for a whole one";
}

// A second run's clean-up at the moment a named temporary is checked (as two repairs of one game
// at once): the live temporary is passed over, still reads back, and then takes its place.
TEST_F(FileWriting, AnotherRunsCleanUpPassesOverALiveTemporary) {
  platform::Faults().fail_unnamed = [](platform::ErrorCode*) { return true; };
  dir.Write("game/level0", "old");
  platform::Error error;
  const platform::Folder game = platform::OpenFolder(dir.Path("game"), &error);
  ASSERT_TRUE(game) << error.code();
  int removed = -1;
  std::string read_back;
  const platform::WriteResult written = platform::ReplaceCheckedFileIn(
      game, TAVRIN_NATIVE("level0"), Text("new"), [&](const platform::NativePath& temporary) {
        removed = platform::RemoveLeftoverTemporaries(game);
        read_back = ReadWholeFile(TestPath(temporary));
        return platform::Error();
      });
  EXPECT_EQ(written.status, platform::WriteStatus::kOk);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(read_back, "new");
  EXPECT_EQ(dir.Read("game/level0"), "new");
  EXPECT_EQ(dir.Names("game"), std::vector<std::string>{"level0"});
}

// A finished file beside the target (a download's temporary) put in its place: what each case
// leaves, the temporary included, and whether the check saw the temporary's bytes.
struct Placing {
  const char* name;
  bool old_file;   // level0 holds "old" before; otherwise nothing, or a folder
  bool folder_at;  // level0 is a folder
  bool temporary;  // .level0.part holds "new" before
  platform::ErrorCode check_says;
  bool way_holds;
  platform::WriteStatus status;
  platform::ErrorCode cause;
  std::vector<std::string> names_after;
};

TEST_F(FileWriting, AFinishedFileIsPutInPlaceOnlyWhenCheckedAndTheWayHolds) {
  const std::vector<std::string> both{".level0.part", "level0"};
  for (const Placing& c : {
           Placing{"over the old file",
                   true,
                   false,
                   true,
                   0,
                   true,
                   platform::WriteStatus::kOk,
                   0,
                   {"level0"}},
           Placing{"where nothing was",
                   false,
                   false,
                   true,
                   0,
                   true,
                   platform::WriteStatus::kOk,
                   0,
                   {"level0"}},
           Placing{"refused by its check", true, false, true, EIO, true,
                   platform::WriteStatus::kWriteFailed, EIO, both},
           Placing{"once the way no longer holds", true, false, true, 0, false,
                   platform::WriteStatus::kCannotCreate, ELOOP, both},
           Placing{"without the temporary",
                   true,
                   false,
                   false,
                   0,
                   true,
                   platform::WriteStatus::kCannotCreate,
                   ENOENT,
                   {"level0"}},
           Placing{"over a folder", false, true, true, 0, true,
                   platform::WriteStatus::kCannotCreate, EISDIR, both},
       }) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("game");
    if (c.old_file) tree.Write("game/level0", "old");
    if (c.folder_at) tree.MakeDir("game/level0");
    if (c.temporary) tree.Write("game/.level0.part", "new");
    platform::Error error;
    const platform::Folder game = platform::OpenFolder(tree.Path("game"), &error);
    ASSERT_TRUE(game) << error.code();
    std::string checked;
    const platform::WriteResult placed = platform::PlaceCheckedFileIn(
        game, TAVRIN_NATIVE(".level0.part"), TAVRIN_NATIVE("level0"),
        [&](const platform::NativePath& path) {
          checked = ReadWholeFile(TestPath(path));
          return platform::Error(c.check_says);
        },
        [&] { return c.way_holds; });
    EXPECT_EQ(placed.status, c.status);
    EXPECT_EQ(placed.error.code(), c.cause);
    EXPECT_EQ(tree.Names("game"), c.names_after);
    if (c.status == platform::WriteStatus::kOk) {
      EXPECT_EQ(checked, "new");
      EXPECT_EQ(tree.Read("game/level0"), "new");
    } else if (c.old_file) {
      EXPECT_EQ(tree.Read("game/level0"), "old");
    }
    if (c.temporary && c.status != platform::WriteStatus::kOk) {
      EXPECT_EQ(tree.Read("game/.level0.part"), "new");
    }
  }
}

}  // namespace
