// -j / --jobs: every number of threads prints exactly what one thread prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

// The sample installation with many small files, one file large enough to be split, a pipe and
// a name that is not text; its catalogue "1.0.3" exported before a few files were changed.
class JobsCli : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleGame(tree);
    for (int i = 0; i < 300; ++i) {
      tree.Write("game/Tavrin_Data/many/" + std::to_string(i), std::string(i * 37, 'a' + i % 26));
    }
    std::string large(20 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>(i);
    tree.Write("game/Tavrin_Data/large.assets", large);
    const CliRun exported = RunCli({"export", "game", "-o", "1.0.3", "-j", "1"}, tree.root());
    ASSERT_EQ(exported.status, 0) << exported.err;
    tree.Write("game/Tavrin_Data/many/17", "changed");
    tree.Remove("game/Tavrin_Data/many/250");
    tree.Remove("game/Tavrin_Data/many/40");
    ASSERT_EQ(mkfifo(tree.Path("game/Tavrin_Data/many/40").c_str(), 0600), 0);
    tree.Write("game/Tavrin_Data/bad\xFF.name", "x");
  }
  // The run with its summaries' times blanked out: they are all that may differ.
  CliRun Run(std::vector<std::string> args, const std::string& jobs) {
    args.insert(args.end(), {"-j", jobs});
    CliRun run = RunCli(args, tree.root());
    const std::regex seconds("[0-9]+\\.[0-9]+ 秒");
    run.out = std::regex_replace(run.out, seconds, "# 秒");
    run.err = std::regex_replace(run.err, seconds, "# 秒");
    return run;
  }
  TempTree tree;
};

TEST_F(JobsCli, OutputsAreTheSameForEveryNumberOfJobs) {
  const std::vector<std::vector<std::string>> commands = {
      {"export", "game", "-o", "-"},
      {"verify", "game", "--catalogues", ".", "--json"},
      {"verify", "game", "--catalogues", "."},
      {"crc", "game/Tavrin.exe", "game/Tavrin_Data/large.assets", "game/none",
       "game/Tavrin_Data/many/40", "game/Tavrin_Data/many/1"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command.back());
    const CliRun one = Run(command, "1");
    EXPECT_NE(one.status, 0) << "each command meets a problem";
    for (const char* jobs : {"2", "7"}) {
      const CliRun many = Run(command, jobs);
      EXPECT_EQ(many.status, one.status) << jobs;
      EXPECT_EQ(many.out, one.out) << jobs;
      EXPECT_EQ(many.err, one.err) << jobs;
    }
  }
}

// A process limit that refuses every new thread: the commands read with the calling thread alone
// and print what one job prints, where they used to fail or abort. The limit counts the processes
// of the real user, which root is exempt from, so the runs are made as nobody.
TEST_F(JobsCli, ThreadsRefusedByAProcessLimitChangeNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
  // A copy nobody may run: the build tree may lie in a folder only its owner may enter (a clone
  // in a folder made by mktemp -d).
  const std::string program = tree.Path("tavrin-doctor-cli");
  std::filesystem::copy_file(TAVRIN_CLI_PATH, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"verify", "game", "--catalogues", ".", "--json"},
      {"verify", "game", "--identify", "--catalogues", ".", "--json"},
      {"repair", "game", "--from", "game", "--dry-run", "--catalogues", ".", "--json"},
  };
  const auto as_nobody = [&](std::vector<std::string> args, const std::string& jobs,
                             const std::string& limit) {
    args.insert(args.end(), {"-j", jobs});
    CliCall call;
    call.args = args;
    call.cwd = tree.root();
    // The leak checker of a sanitized build stops the world with a thread of its own.
    call.before = "export ASAN_OPTIONS=detect_leaks=0";
    call.launcher = "setpriv --reuid=65534 --regid=65534 --clear-groups " + limit;
    call.program = program;
    return RunCli(call);
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[2]);
    const CliRun one = as_nobody(command, "1", "");
    const CliRun refused = as_nobody(command, "4", "prlimit --nproc=1");
    EXPECT_EQ(refused.status, one.status) << refused.err;
    EXPECT_EQ(refused.out, one.out);
    EXPECT_EQ(refused.err, one.err);
    EXPECT_NE(one.out, "");
  }
}

TEST_F(JobsCli, ProblemsNameTheirFilesWhateverTheJobs) {
  const CliRun run = Run({"export", "game", "-o", "out.dat"}, "4");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("game/Tavrin_Data/many/40"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("name is not valid UTF-8"), std::string::npos) << run.err;
  EXPECT_EQ(Run({"crc", "1.0.3"}, "0").status, 2) << "at least one job";
  EXPECT_EQ(Run({"crc", "1.0.3"}, "many").status, 2);
}

}  // namespace
