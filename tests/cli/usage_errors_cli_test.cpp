// How every command says what went wrong: each error line names the program and the path it is
// about, usage errors end by pointing to --help, a mistyped command gets the closest one, and
// --help ends with the exit statuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/command_suggestion.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

// Includes the colon and the space, so a line matches only when the program's name is followed by
// a message in the usual form.
const char* const kProgram = "tavrin-doctor-cli: ";
const char* const kTryHelp = "Try 'tavrin-doctor-cli --help'.";

// A copy of the sample installation in game/ with its catalogue 1.0.3; absent names nothing.
class UsageErrorsCli : public testing::Test {
 protected:
  // googletest builds a new fixture for each test, so each one gets its own tree and copy, and
  // nothing one test writes can reach another.
  void SetUp() override { CopySampleInstallation(tree); }
  // Runs with the tree as the current folder, which is why the tables can write relative paths
  // such as "game" and "absent" and expect them back unchanged in the messages.
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tree.root()); }
  TempTree tree;
};

TEST_F(UsageErrorsCli, UsageErrorsNameTheProgramAndPointToHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;  // the whole first line of standard error
  };
  const Case cases[] = {
      {{}, "tavrin-doctor-cli: A subcommand is required"},
      {{"analyze", "game"},
       "tavrin-doctor-cli: 'analyze' is not a tavrin-doctor-cli command; did you mean 'analyse'?"},
      {{"verfy", "game"},
       "tavrin-doctor-cli: 'verfy' is not a tavrin-doctor-cli command; did you mean 'verify'?"},
      {{"crc32", "x"},
       "tavrin-doctor-cli: 'crc32' is not a tavrin-doctor-cli command; did you mean 'crc'?"},
      {{"shwo", "1.0.3"},
       "tavrin-doctor-cli: 'shwo' is not a tavrin-doctor-cli command; did you mean 'show'?"},
      {{"Export", "game"},
       "tavrin-doctor-cli: 'Export' is not a tavrin-doctor-cli command; did you mean 'export'?"},
      {{"frobnicate"}, "tavrin-doctor-cli: 'frobnicate' is not a tavrin-doctor-cli command"},
      {{"x"}, "tavrin-doctor-cli: 'x' is not a tavrin-doctor-cli command"},
      {{"\x1b[2Jverify"}, "tavrin-doctor-cli: '\\033[2Jverify' is not a tavrin-doctor-cli command"},
      {{"--bogus"}, "tavrin-doctor-cli: A subcommand is required"},
      {{"crc", "--bogus", "x"},
       "tavrin-doctor-cli: The following argument was not expected: --bogus"},
      {{"crc"}, "tavrin-doctor-cli: FILE or --check is required"},
      {{"crc", "--quiet", "x"}, "tavrin-doctor-cli: --quiet requires --check"},
      {{"crc", "--strict", "x"}, "tavrin-doctor-cli: --strict requires --check"},
      {{"crc", "--sfv", "-c", "list"}, "tavrin-doctor-cli: --check excludes --sfv"},
      {{"show", "--sfv", "--json", "1.0.3"}, "tavrin-doctor-cli: --json excludes --sfv"},
      {{"show"}, "tavrin-doctor-cli: CATALOGUE is required"},
      {{"export"}, "tavrin-doctor-cli: GAME_DIR is required"},
      {{"export", "game", "-o", "-", "--sha256", "-"},
       "tavrin-doctor-cli: -o - and --sha256 -: both would write to standard output"},
      {{"verify", ""}, "tavrin-doctor-cli: GAME_DIR: must not be empty"},
      {{"verify", "game", "-j", "0"}, "tavrin-doctor-cli: --jobs: Value 0 not in range 1 to 32"},
      {{"diagnose", "game", "--log", "x"}, ""},  // the parser's wording; the frame is what counts
      {{"analyse", "--verify", "--log", "x"}, "tavrin-doctor-cli: --verify requires GAME_DIR"},
  };
  for (const Case& c : cases) {
    const std::string trace = c.args.empty() ? "(none)" : c.args.front();
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.status, 2) << trace;
    EXPECT_EQ(run.out, "") << trace;
    const std::vector<std::string> lines = PrintedLines(run.err);
    ASSERT_EQ(lines.size(), 2u) << trace << ": " << run.err;
    if (c.first_line.empty()) {
      EXPECT_EQ(lines[0].rfind(kProgram, 0), 0u) << trace << ": " << lines[0];
    } else {
      EXPECT_EQ(lines[0], c.first_line) << trace;
    }
    EXPECT_EQ(lines[1], kTryHelp) << trace;
  }
}

// These command lines are well formed but name something unusable. They exit with 2 as usage
// errors do, so what tells the two apart is the missing help hint.
TEST_F(UsageErrorsCli, EveryErrorLineNamesTheProgramAndThePath) {
  // A folder that exists but holds no Tavrin.exe, to be told apart from "absent", which does not
  // exist.
  tree.MakeDir("empty");
  struct Case {
    std::vector<std::string> args;
    int status;
    // Compared as a prefix, so an entry may stop early: "absent: No such" accepts the full system
    // message and whatever follows it.
    std::string start;  // how the first line of standard error begins
  };
  // The same path gets different words from different commands: for "absent", crc gives the
  // system's error, while verify says that the game folder is wrong. diagnose --log gives the
  // folder message too, where analyse --log gives the system's.
  const Case cases[] = {
      {{"crc", "absent"}, 2, "tavrin-doctor-cli: absent: No such file or directory"},
      {{"crc", "--sfv", "game/Tavrin.exe", "absent"}, 2, "tavrin-doctor-cli: absent: No such"},
      {{"crc", "-c", "absent"}, 2, "tavrin-doctor-cli: absent: No such file or directory"},
      {{"crc", "-c", "empty"}, 2, "tavrin-doctor-cli: empty: Is a directory"},
      {{"show", "absent"}, 2, "tavrin-doctor-cli: absent: No such file or directory"},
      {{"show", "--sfv", "game"}, 2, "tavrin-doctor-cli: game: Is a directory"},
      {{"export", "absent", "-o", "out.dat"}, 2, "tavrin-doctor-cli: absent: "},
      {{"verify", "empty"},
       2,
       "tavrin-doctor-cli: empty: 目录指定路径不正确,请指定含有Tavrin.exe的目录。"},
      {{"verify", "absent"}, 2, "tavrin-doctor-cli: absent: 目录指定路径不正确"},
      {{"diagnose", "empty"},
       2,
       "tavrin-doctor-cli: empty: 目录指定路径不正确,请指定含有Tavrin.exe的目录。"},
      {{"diagnose", "--log", "absent"}, 2, "tavrin-doctor-cli: absent: 目录指定路径不正确"},
      {{"analyse", "--log", "absent"}, 2, "tavrin-doctor-cli: absent: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string trace;
    // The whole command line goes into the trace, since many cases share their first argument and
    // that alone would not say which one failed.
    for (const std::string& arg : c.args) trace += arg + " ";
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << trace;
    const std::vector<std::string> lines = PrintedLines(run.err);
    // Must hold before lines[0] is read; an empty standard error would otherwise be an access past
    // the end.
    ASSERT_FALSE(lines.empty()) << trace;
    EXPECT_EQ(lines[0].rfind(c.start, 0), 0u) << trace << ": " << lines[0];
    // Looks at each line and not just the first, so a summary or second message printed without
    // the program's name fails as well.
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind(kProgram, 0), 0u) << trace << ": " << line;
      EXPECT_NE(line, kTryHelp) << trace << ": no usage error";
    }
  }
}

TEST(CliHelp, HelpEndsWithTheExitStatuses) {
  // The first element spells out its type because the compiler cannot deduce one from nested
  // braces; the others are converted to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"crc", "--help"},
                                               {"show", "--help"},
                                               {"verify", "--help"},
                                               {"analyse", "--help"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0) << args.front();
    // The line breaks on both sides make the heading match only as a whole line, not as words
    // inside a sentence.
    const std::size_t at = run.out.find("\nExit status:\n");
    // Needed before the substr calls: npos + 1 wraps to 0, which would take the whole help text
    // for the section.
    ASSERT_NE(at, std::string::npos) << run.out;
    // Skipping the line break at `at` makes the section begin with its heading, which the digit
    // test below passes over.
    const std::vector<std::string> section = PrintedLines(run.out.substr(at + 1));
    std::string statuses;  // the digit of each "  N  meaning" line
    for (const std::string& line : section) {
      // The size test comes first so that line[2] exists. Exactly two spaces must precede the
      // digit: "  0  text" adds "0", while a continuation line indented further has a space at
      // index 2 and adds nothing.
      if (line.size() > 3 && line.compare(0, 2, "  ") == 0 && line[2] >= '0' && line[2] <= '9') {
        statuses += line[2];
      }
    }
    // One string checks three things at once: that each status is there, that they are in order
    // and that none is listed twice.
    EXPECT_EQ(statuses, "012") << run.out.substr(at);
    // The search starts at the heading, so a blank line before the section does no harm; one
    // inside or after it fails.
    EXPECT_EQ(run.out.find("\n\n", at + 1), std::string::npos) << "nothing after the section";
  }
}

TEST(CommandSuggestion, OnlyNearMissesGetACommand) {
  // The list is passed in, so this test works on the function alone and does not run the program.
  const std::vector<std::string> commands = {"crc",    "show",     "export",
                                             "verify", "diagnose", "analyse"};
  struct Case {
    const char* word;
    const char* closest;  // nullptr: none
  };
  // Two edits still count for "crc32", which loses two characters to become "crc", yet "ab" and
  // "x" get nothing. The empty word must be handled too and has no closest command.
  const Case cases[] = {
      {"analyze", "analyse"},  {"analyes", "analyse"}, {"anlayse", "analyse"},  {"verfy", "verify"},
      {"verfiy", "verify"},    {"crc32", "crc"},       {"cr", "crc"},           {"shwo", "show"},
      {"diagnos", "diagnose"}, {"exprot", "export"},   {"frobnicate", nullptr}, {"x", nullptr},
      {"ab", nullptr},         {"checksum", nullptr},  {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> closest = ClosestCommand(c.word, commands);
    if (c.closest == nullptr) {
      // value_or puts the unwanted suggestion into the failure message without reading an empty
      // optional.
      EXPECT_FALSE(closest.has_value()) << c.word << " -> " << closest.value_or("");
    } else {
      // "(none)" stands in for a missing suggestion, so that case fails with a readable
      // difference.
      EXPECT_EQ(closest.value_or("(none)"), c.closest) << c.word;
    }
  }
  // A word far longer than any command (a pasted path, say) is none of them.
  EXPECT_FALSE(ClosestCommand(std::string(1 << 20, 'a'), commands).has_value());
  // A word longer than the command it is close to still finds it: dropping the final "d" is one
  // edit.
  EXPECT_EQ(ClosestCommand("analysed", commands).value_or("(none)"), "analyse");
  // Counting only insertions, deletions and replacements would give 2 here, one replacement each
  // for "f" and "i".
  EXPECT_EQ(EditDistance("verfiy", "verify"), 1u) << "a swap is one edit";
  EXPECT_EQ(EditDistance("crc32", "crc"), 2u);
  // With one side empty the distance is the length of the other: four insertions make "show".
  EXPECT_EQ(EditDistance("", "show"), 4u);
}

}  // namespace
