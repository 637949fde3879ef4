// Catalogue writing under a file size limit, which only POSIX sets per process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "support/temp_tree.h"

namespace {

using catalogue::Catalogue;

// A file size limit makes the writes fail part way, as a full disk would. Run in a child so the
// limit does not touch the test process. (Windows has neither; fault_injection_test.cpp covers
// the same outcome through the platform seam.)
TEST(CatalogueFile, FailedWriteLeavesTheEarlierFileUntouched) {
  TempTree dir;
  const TestPath target = dir.Write("checkfile.dat", "earlier export");
  Catalogue big;
  for (int i = 0; i < 20000; ++i) {
    const std::string digits = std::to_string(i);
    big.emplace(u"/file" + std::u16string(digits.begin(), digits.end()), i);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const catalogue::WriteResult result = catalogue::WriteCatalogueFile(big, target);
    _exit(result.status == catalogue::WriteStatus::kWriteFailed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "write failure not reported";
  EXPECT_EQ(dir.Read("checkfile.dat"), "earlier export");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"}) << "nothing left behind";
}

}  // namespace
