// Writing whole files where POSIX can show more: links, permissions, an interrupted write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_tree.h"

namespace {

TEST(FileWritingPosix, ANewFileIsNeverCreatedThroughALink) {
  TempTree dir;
  ASSERT_EQ(symlink("target", dir.Path("marker").c_str()), 0);
  const platform::WriteResult result = platform::CreateNewFile(
      dir.Path("marker"), [](platform::File& file) { return file.Write("1.0.3", 5); });
  EXPECT_EQ(result.error, EEXIST);
  EXPECT_FALSE(dir.Exists("target"));
}

TEST(FileWritingPosix, AReplacedFileKeepsItsPermissions) {
  TempTree dir;
  const TestPath target = dir.Write("checkfile.dat", "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(platform::ReplaceFileContents(target,
                                          [](platform::File& file) { return file.Write("new", 3); })
                .status,
            platform::WriteStatus::kOk);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A termination request in the middle of a write removes the temporary file and leaves the
// target as it was. The write runs in a child process, which the signal ends.
TEST(FileWritingPosix, AnInterruptedWriteLeavesNothingBehind) {
  TempTree dir;
  const TestPath target = dir.Write("checkfile.dat", "earlier");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::RemoveTemporaryFilesOnInterrupt();
    platform::ReplaceFileContents(target, [](platform::File& file) {
      file.Write("half", 4);
      std::raise(SIGTERM);
      return 0;
    });
    _exit(0);  // not reached: the signal ends the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"});
  EXPECT_EQ(dir.Read("checkfile.dat"), "earlier");
}

}  // namespace
