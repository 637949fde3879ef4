// Writing whole files: the in-place fallback, and new files that must not exist before.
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
  EXPECT_EQ(absent.error, EACCES);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"});
}

TEST_F(FileWriting, ANewFileNeverReplacesAnythingAndIsRemovedWhenCut) {
  dir.Write("taken", "mine");
  dir.MakeDir("directory");
  for (const char* name : {"taken", "directory"}) {
    const platform::WriteResult result = platform::CreateNewFile(dir.Path(name), Text("1.0.3"));
    EXPECT_EQ(result.status, platform::WriteStatus::kCannotCreate) << name;
    EXPECT_EQ(result.error, EEXIST) << name;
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

}  // namespace
