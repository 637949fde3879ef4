// Inputs the user names on the command line (diagnose --log, analyse --log, crc --check, show) may
// be standard input ("-"), a named pipe or a device, and are read as a file with the same bytes is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The sample installation in game/, its crash log also as log.txt, and list.txt: the CRC list
// of two of its files as crc --check reads it.
class NamedInputCli : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleInstallation(tree);
    fs::copy_file(tree.Path("game/Tavrin_Data/output_log.txt"), tree.Path("log.txt"));
    const CliRun listed = RunCli({"crc", "Tavrin.exe", "UnityPlayer.dll"}, tree.Path("game"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    tree.Write("list.txt", listed.out);
  }

  // args with "{}" standing for the input, run with it given as a regular file, then as how.
  struct Runs {
    CliRun from_file;
    CliRun from_how;
  };
  Runs RunBoth(const std::vector<std::string>& args, const std::string& file,
               const std::string& how, const std::string& before = "",
               const std::string& stdin_bytes = "") {
    return {Run(args, file, "", ""), Run(args, how, before, stdin_bytes)};
  }

  CliRun Run(std::vector<std::string> args, const std::string& input, const std::string& before,
             const std::string& stdin_bytes) {
    for (std::string& arg : args) {
      if (arg == "{}") arg = input;
    }
    CliCall call;
    call.args = args;
    call.cwd = tree.root();
    call.before = before;
    call.stdin_bytes = stdin_bytes;
    call.launcher = "timeout 20";  // a wait that never ends fails instead of hanging the run
    return RunCli(call);
  }

  TempTree tree;
};

// A FIFO whose writer starts in the background and sends file once the reader opens it. The
// writer holds none of the run's outputs open, and gives up after a while should no reader come.
std::string FifoFedFrom(const std::string& file) {
  return "rm -f input.fifo && mkfifo input.fifo && "
         "{ ( exec </dev/null >/dev/null 2>&1; timeout 20 sh -c 'cat " +
         file + " > input.fifo' ) & }";
}

TEST_F(NamedInputCli, StandardInputAndPipesReadAsTheFile) {
  const std::vector<std::vector<std::string>> commands = {
      {"diagnose", "--log", "{}"},
      {"diagnose", "--json", "--log", "{}"},
      {"analyse", "--log", "{}"},
      {"crc", "--check", "{}", "--root", "game"},
      {"show", "{}"},
      {"show", "--json", "{}"},
  };
  for (const std::vector<std::string>& command : commands) {
    const std::string file = command[0] == "crc"    ? "list.txt"
                             : command[0] == "show" ? "1.0.3"
                                                    : "log.txt";
    SCOPED_TRACE(command[0] + " " + command[1]);
    const Runs stdin_run = RunBoth(command, file, "-", "", tree.Read(file));
    const Runs fifo_run = RunBoth(command, file, "input.fifo", FifoFedFrom(file));
    for (const Runs& runs : {stdin_run, fifo_run}) {
      ASSERT_EQ(runs.from_file.status, 0) << runs.from_file.err;
      EXPECT_EQ(runs.from_how.status, 0) << runs.from_how.err;
      EXPECT_EQ(runs.from_how.err, runs.from_file.err);
      if (command[1] == "--json") {
        // The object names its input; the rest is the same.
        const std::string rest = command[0] == "show" ? "\"entries\"" : "\"advice\"";
        const std::size_t advice = runs.from_file.out.find(rest);
        const std::size_t how_advice = runs.from_how.out.find(rest);
        ASSERT_NE(advice, std::string::npos);
        ASSERT_NE(how_advice, std::string::npos) << runs.from_how.out;
        EXPECT_EQ(runs.from_how.out.substr(how_advice), runs.from_file.out.substr(advice));
      } else {
        EXPECT_EQ(runs.from_how.out, runs.from_file.out);
      }
    }
    EXPECT_FALSE(stdin_run.from_how.out.empty());
  }
}

TEST_F(NamedInputCli, ADirectoryIsRefusedByName) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"diagnose", "--log", "game"},
        std::vector<std::string>{"crc", "--check", "game"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = Run(args, "", "", "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("game: Is a directory"), std::string::npos) << run.err;
  }
  // analyse --log walks a folder for its logs, and refuses one that holds none.
  tree.MakeDir("empty");
  const CliRun run = Run({"analyse", "--log", "empty"}, "", "", "");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(std::string("empty: ") + texts::kReasonNoLogInFolder), std::string::npos)
      << run.err;
}

}  // namespace
