// Verification of every entry: missing, differing, unreadable and unlisted files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "verify/verify.h"

namespace {

using verify::ProblemKind;

constexpr std::uint32_t kAbc = 0x352441C2;

class VerifyTest : public testing::Test {
 protected:
  void TearDown() override { platform::Faults() = {}; }
  TempTree game;
};

TEST_F(VerifyTest, EveryKindOfProblemInKeyOrder) {
  game.Write("a-ok.txt", "abc");
  game.Write("b-differs.txt", "abd");
  game.Write("d-empty.bin", "");
  game.Write("sub/e-ok.txt", "abc");
  const catalogue::Catalogue entries = {{u"/a-ok.txt", kAbc},      {u"/b-differs.txt", kAbc},
                                        {u"/c-missing.txt", kAbc}, {u"/d-empty.bin", 0},
                                        {u"/sub/e-ok.txt", kAbc},  {u"/sub/f-missing.txt", 1}};
  const verify::VerifyReport report = verify::VerifyEntries(game.root(), entries, nullptr);
  EXPECT_EQ(report.files, 6u);
  EXPECT_EQ(report.bytes, 9u);
  ASSERT_EQ(report.problems.size(), 3u);
  EXPECT_EQ(report.problems[0].kind, ProblemKind::kDiffering);
  EXPECT_EQ(report.problems[0].path, u"/b-differs.txt");
  EXPECT_EQ(report.problems[0].expected, kAbc);
  EXPECT_EQ(report.problems[0].actual, 0xAB40D461u) << "CRC-32 of \"abd\" (zlib)";
  EXPECT_EQ(report.problems[1].kind, ProblemKind::kMissing);
  EXPECT_EQ(report.problems[1].path, u"/c-missing.txt");
  EXPECT_EQ(report.problems[2].path, u"/sub/f-missing.txt");
}

// Stops at the first problem, as the window does.
class FirstOnly : public verify::VerifyObserver {
 public:
  void OnEntry(const platform::NativePath& path) override { entries.push_back(path); }
  bool OnProblem(const verify::Problem&) override { return false; }
  std::vector<platform::NativePath> entries;
};

TEST_F(VerifyTest, ObserverCanStopAtTheFirstProblem) {
  game.Write("b.txt", "abc");
  FirstOnly observer;
  const verify::VerifyReport report = verify::VerifyEntries(
      game.root(), {{u"/a.txt", kAbc}, {u"/b.txt", kAbc}, {u"/c.txt", kAbc}}, &observer);
  EXPECT_TRUE(report.stopped);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(observer.entries, std::vector<platform::NativePath>{game.Path("a.txt")})
      << "full path = game directory + key; nothing after the problem is opened";
}

// Stops after a set number of entries whatever they found, as a window's cancel does.
class StopAfter : public verify::VerifyObserver {
 public:
  explicit StopAfter(int entries) : m_left(entries) {}
  void OnEntry(const platform::NativePath& path) override { opened.push_back(path); }
  bool KeepChecking() override { return --m_left > 0; }
  std::vector<platform::NativePath> opened;

 private:
  int m_left;
};

TEST_F(VerifyTest, KeepCheckingStopsAfterAMatchingEntryWithEveryWorkerCount) {
  game.Write("a.txt", "abc");
  game.Write("b.txt", "abc");
  const catalogue::Catalogue entries = {{u"/a.txt", kAbc}, {u"/b.txt", kAbc}, {u"/c.txt", kAbc}};
  for (unsigned workers : {1u, 4u}) {
    StopAfter observer(1);
    const verify::VerifyReport report =
        verify::VerifyEntries(game.root(), entries, &observer, workers);
    EXPECT_TRUE(report.stopped) << workers;
    EXPECT_EQ(report.files, 1u) << workers << ": no entry is counted after the stop";
    EXPECT_TRUE(report.problems.empty()) << workers << ": c.txt, missing, is never reached";
  }
  StopAfter never(100);
  const verify::VerifyReport whole = verify::VerifyEntries(game.root(), entries, &never);
  EXPECT_FALSE(whole.stopped);
  EXPECT_EQ(whole.problems.size(), 1u);
}

// More entries than are handed to the readers at a time, some missing, some differing, some never
// opened: every number of workers reports the same problems in key order, and a stop far past
// the first window counts exactly the entries reported.
TEST_F(VerifyTest, ManyEntriesGiveTheReportOfOneWorkerWithEveryWorkerCount) {
  catalogue::Catalogue entries;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "d" + std::to_string(i % 13) + "/" + std::to_string(i);
    if (i % 97 != 0) game.Write(name, i % 101 == 0 ? "abd" : "abc");
    entries.emplace(std::u16string(name.begin(), name.end()).insert(0, u"/"), kAbc);
  }
  entries.emplace(u"/d0/../escape", kAbc);
  const verify::VerifyReport one = verify::VerifyEntries(game.root(), entries, nullptr, 1);
  EXPECT_EQ(one.files, entries.size());
  EXPECT_EQ(one.problems.size(), 52u + 49u + 1u) << "missing, differing, never opened";
  for (unsigned workers : {2u, 7u}) {
    SCOPED_TRACE(workers);
    const verify::VerifyReport many = verify::VerifyEntries(game.root(), entries, nullptr, workers);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.bytes, one.bytes);
    ASSERT_EQ(many.problems.size(), one.problems.size());
    for (std::size_t i = 0; i < one.problems.size(); ++i) {
      EXPECT_EQ(many.problems[i].path, one.problems[i].path) << i;
      EXPECT_EQ(many.problems[i].kind, one.problems[i].kind) << i;
    }
    StopAfter observer(4500);
    const verify::VerifyReport stopped =
        verify::VerifyEntries(game.root(), entries, &observer, workers);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.files, 4500u);
    EXPECT_EQ(observer.opened.size(), 4500u) << "no entry announced after the stop";
  }
}

TEST_F(VerifyTest, ReadFailurePartWayIsUnreadableWithTheReason) {
  game.Write("a.txt", "abc");
  platform::Faults().fail_read = [](platform::ErrorCode* error) {
    *error = EIO;
    return true;
  };
  const auto problem = verify::CheckEntry(game.root(), u"/a.txt", kAbc);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->kind, ProblemKind::kUnreadable);
  EXPECT_TRUE(problem->opened);
  EXPECT_EQ(problem->error.code(), EIO);
  EXPECT_EQ(problem->error.path(), game.Path("a.txt")) << "the error names the file read";
}

TEST_F(VerifyTest, ParentComponentsAreNeverOpened) {
  game.Write("inside/secret.txt", "abc");
  std::vector<platform::NativePath> opened;
  platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode*) {
    opened.push_back(path);
    return false;
  };
  for (const std::u16string key :
       {u"/../x", u"/inside/../inside/secret.txt", u"/..", u"/a\\..\\b", u"-sibling", u""}) {
    const auto problem = verify::CheckEntry(game.root() + "/inside", key, kAbc);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, ProblemKind::kMissing);
  }
  EXPECT_TRUE(opened.empty());
  // A name that merely begins with two dots is an ordinary name.
  game.Write("..data", "abc");
  EXPECT_FALSE(verify::CheckEntry(game.root(), u"/..data", kAbc).has_value());
}

TEST_F(VerifyTest, PresentBytesCountsOnlyFilesThatAreThere) {
  game.Write("a.bin", std::string(1000, 'a'));
  game.Write("sub/b.bin", std::string(24, 'b'));
  game.Write("inside/c.bin", "c");
  EXPECT_EQ(verify::PresentBytes(game.root(), {{u"/a.bin", 0},
                                               {u"/sub/b.bin", 0},
                                               {u"/missing.bin", 0},
                                               {u"/sub", 0},
                                               {u"/sub/../inside/c.bin", 0}}),
            1024u);
}

TEST_F(VerifyTest, UnlistedFilesAreFoundWithoutOpeningAny) {
  game.Write("listed.txt", "abc");
  game.Write("stray.dll", "x");
  game.Write("Launcher.tav", "1.0.3");
  game.Write("Tavrin_Data/output_log.txt", "log");
  game.Write(".git/objects/x", "x");
  std::vector<platform::NativePath> opened;
  platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode*) {
    opened.push_back(path);
    return false;
  };
  const std::vector<verify::Problem> unlisted =
      verify::FindUnlisted(game.root(), {{u"/listed.txt", kAbc}});
  ASSERT_EQ(unlisted.size(), 1u);
  EXPECT_EQ(unlisted[0].kind, ProblemKind::kUnlisted);
  EXPECT_EQ(unlisted[0].path, u"/stray.dll");
  EXPECT_TRUE(opened.empty());
}

}  // namespace
