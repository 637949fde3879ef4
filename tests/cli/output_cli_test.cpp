// What crc and show print: names with control characters escaped so that a list read back
// checks the same files, and output that cannot be written named by its cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

// game/ holds files with control characters in their names and many files with long names (so
// that show prints far more than a pipe holds); "catalogue" is its export.
class OutputCli : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("game/esc\x1b[2Jx", "escape");
    tree.Write("game/tab\there\x7f", "tab");
    tree.Write(
        "game/csi\xc2\x9b"
        "1m",
        "c1");
    for (int i = 0; i < 1500; ++i) {
      tree.Write("game/many/" + std::string(80, 'n') + std::to_string(i), std::to_string(i));
    }
    const CliRun exported = RunCli({"export", "game", "-o", "catalogue"}, tree.root());
    ASSERT_EQ(exported.status, 0) << exported.err;
  }
  TempTree tree;
};

TEST_F(OutputCli, ControlCharactersInNamesAreEscapedAndReadBack) {
  const CliRun crc = RunCli({"crc", "esc\x1b[2Jx", "tab\there\x7f",
                             "csi\xc2\x9b"
                             "1m"},
                            tree.Path("game"));
  ASSERT_EQ(crc.status, 0) << crc.err;
  const CliRun show = RunCli({"show", "catalogue"}, tree.root());
  ASSERT_EQ(show.status, 0) << show.err;
  for (const CliRun* run : {&crc, &show}) {
    EXPECT_EQ(run->out.find('\x1b'), std::string::npos) << run->out;
    EXPECT_EQ(run->out.find('\t'), std::string::npos);
    EXPECT_EQ(run->out.find('\x7f'), std::string::npos);
    EXPECT_EQ(run->out.find("\xc2\x9b"), std::string::npos);
  }
  EXPECT_NE(crc.out.find("  esc\\033[2Jx\n"), std::string::npos) << crc.out;
  EXPECT_NE(crc.out.find("  tab\\there\\177\n"), std::string::npos) << crc.out;
  EXPECT_NE(show.out.find("  /csi\\302\\2331m\n"), std::string::npos);

  // The lists check the very files they were made of.
  const CliRun check_crc = RunCli({"crc", "--check", "-"}, tree.Path("game"), crc.out);
  EXPECT_EQ(check_crc.status, 0) << check_crc.out << check_crc.err;
  const CliRun check_show =
      RunCli({"crc", "--check", "-", "--root", "game"}, tree.root(), show.out);
  EXPECT_EQ(check_show.status, 0) << check_show.err;
  EXPECT_NE(check_show.out.find("/esc\\033[2Jx: OK\n"), std::string::npos);
}

// Standard output is a pipe whose reader leaves after one byte; the command's exit status is
// written to standard error after its own lines.
CliCall IntoPipeReadOnce(std::vector<std::string> args) {
  CliCall call;
  call.args = std::move(args);
  call.launcher = "sh -c '{ \"$0\" \"$@\"; echo \"exit $?\" >&2; } | head -c1 >/dev/null'";
  return call;
}

// Standard output is a pipe whose reader is gone before the command starts: a FIFO opened for
// reading and writing (which waits for nobody), then for writing, then closed for reading.
CliCall IntoClosedPipe(std::vector<std::string> args) {
  CliCall call;
  call.args = std::move(args);
  call.before =
      "rm -f out.fifo && mkfifo out.fifo && exec 4<>out.fifo 5>out.fifo 4<&- && exec >&5 5>&-";
  return call;
}

CliCall IntoFullDevice(std::vector<std::string> args) {
  CliCall call;
  call.args = std::move(args);
  call.stdout_path = "/dev/full";
  return call;
}

// Among them commands that write a line to standard error in between, after standard output
// was flushed (and failed) for it, so that nothing is left to fail at the end.
TEST_F(OutputCli, FailedOutputIsNamedByItsCause) {
  // 100 kB of lines, more than a pipe holds, from a command line the shell still takes.
  std::vector<std::string> many_files = {"crc", "-j", "2"};
  many_files.insert(many_files.end(), 5000, "catalogue");
  const std::vector<std::string> crc_and_missing = {"crc", "catalogue", "missing"};
  const std::vector<std::string> logs_and_missing = {"analyse", "--log", "log.txt", "--log",
                                                     "missing"};
  tree.Write("log.txt", "GfxDevice: creating device client\nCrash!!!\n");
  const char* const kBrokenPipe = "tavrin-doctor-cli: standard output: Broken pipe\n";
  const char* const kDiskFull = "tavrin-doctor-cli: standard output: No space left on device\n";
  struct Case {
    const char* name;
    CliCall call;
    const char* says;
  };
  const Case cases[] = {
      {"show | head -c1", IntoPipeReadOnce({"show", "catalogue"}), kBrokenPipe},
      {"crc | head -c1", IntoPipeReadOnce(many_files), kBrokenPipe},
      {"show, reader gone", IntoClosedPipe({"show", "catalogue"}), kBrokenPipe},
      {"crc with an error line, reader gone", IntoClosedPipe(crc_and_missing), kBrokenPipe},
      {"analyse with an error line, reader gone", IntoClosedPipe(logs_and_missing), kBrokenPipe},
      {"show to a full disk", IntoFullDevice({"show", "catalogue"}), kDiskFull},
      {"crc to a full disk", IntoFullDevice(many_files), kDiskFull},
      {"crc with an error line to a full disk", IntoFullDevice(crc_and_missing), kDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliCall call = c.call;
    call.cwd = tree.root();
    const CliRun run = RunCli(call);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (call.launcher.empty()) {
      EXPECT_EQ(run.status, 2);
    } else {
      EXPECT_NE(run.err.find("exit 2\n"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
