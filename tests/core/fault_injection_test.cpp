// Failures the real system will not produce on demand (tests run as root), injected through the
// platform seam: nothing may crash, hang, or touch an earlier catalogue.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/walk.h"
#include "support/temp_tree.h"

namespace {

using catalogue::Catalogue;

class FaultTest : public testing::Test {
 protected:
  void TearDown() override { platform::Faults() = {}; }
  TempTree dir;
};

Catalogue ManyRecords(int count) {
  Catalogue entries;
  for (int i = 0; i < count; ++i) {
    const std::string digits = std::to_string(i);
    entries.emplace(u"/Tavrin_Data/file" + std::u16string(digits.begin(), digits.end()), i);
  }
  return entries;
}

TEST_F(FaultTest, EveryWriteFailureKeepsTheEarlierCatalogue) {
  struct Case {
    const char* name;
    void (*inject)(int* calls);
    catalogue::WriteStatus status;
  };
  const Case cases[] = {
      {"third write",
       [](int* calls) {
         platform::Faults().fail_write = [calls](platform::ErrorCode* error) {
           *error = EIO;
           return ++*calls == 3;
         };
       },
       catalogue::WriteStatus::kWriteFailed},
      {"close",
       [](int*) {
         platform::Faults().fail_close = [](platform::ErrorCode* error) {
           *error = ENOSPC;
           return true;
         };
       },
       catalogue::WriteStatus::kWriteFailed},
      {"rename",
       [](int*) {
         platform::Faults().fail_rename = [](const platform::NativePath&,
                                             platform::ErrorCode* error) {
           *error = EACCES;
           return true;
         };
       },
       catalogue::WriteStatus::kReplaceFailed},
  };
  const Catalogue big = ManyRecords(20000);  // several write batches
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestPath target = dir.Write("checkfile.dat", "earlier export");
    int calls = 0;
    c.inject(&calls);
    EXPECT_EQ(catalogue::WriteCatalogueFile(big, target).status, c.status);
    platform::Faults() = {};
    EXPECT_EQ(dir.Read("checkfile.dat"), "earlier export");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"checkfile.dat"}) << "nothing left behind";
  }
}

TEST_F(FaultTest, FileThatVanishesOrFailsPartWayGetsNoRecord) {
  dir.Write("game/a.txt", "abc");
  dir.Write("game/gone.txt", "abc");
  dir.Write("game/big.bin", std::string(600 * 1024, 'x'));  // three chunks
  dir.Write("game/z.txt", "abc");
  const TestPath gone = dir.Path("game/gone.txt");
  platform::Faults().fail_open = [gone](const platform::NativePath& path,
                                        platform::ErrorCode* error) {
    *error = ENOENT;  // listed, then deleted before it could be opened
    return path == gone;
  };
  int reads = 0;
  platform::Faults().fail_read = [&reads](platform::ErrorCode* error) {
    *error = EIO;
    return ++reads == 3;  // big.bin's second chunk (a.txt took the first read)
  };
  Catalogue entries;
  catalogue::WalkDirectory(dir.Path("game"), &entries, nullptr);
  EXPECT_EQ(entries, (Catalogue{{u"/a.txt", 0x352441C2}, {u"/z.txt", 0x352441C2}}));
}

}  // namespace
