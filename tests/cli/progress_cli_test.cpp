// The progress line as a terminal receives it: run under a pseudo-terminal (script(1)) of 40
// columns, with a dumb terminal and a capable one, and with standard error not a terminal at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/display_width.h"
#include "support/run_cli.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

const char* const kDeepName = "game/存档目录/很长很长的中文文件名第一关存档数据备份.sav";

// What export writes to a 40-column terminal of type term, both streams as the terminal got them.
std::string ExportOnTerminal(const TempTree& tree, const std::string& term) {
  const std::string inner =
      "stty cols 40 rows 10 && exec " + ShellQuote(TAVRIN_CLI_PATH) + " export game -o out.dat";
  const ShellRun run = RunShell(ShellChangeDirectory(tree.root()) + " && TERM=" + term +
                                " script -q -e -c " + ShellQuote(inner) + " /dev/null </dev/null");
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out;
}

// The pieces between carriage returns and line feeds, escape sequences "\x1b[K" taken out.
std::vector<std::string> Redraws(std::string output) {
  for (std::size_t at; (at = output.find("\x1b[K")) != std::string::npos;) output.erase(at, 3);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find_first_of("\r\n", start)) != std::string::npos;
       start = end + 1) {
    pieces.push_back(output.substr(start, end - start));
  }
  pieces.push_back(output.substr(start));
  return pieces;
}

void ExpectFitsAndShowsTheNameEnd(const std::string& output) {
  bool name_shown = false;
  for (const std::string& piece : Redraws(output)) {
    EXPECT_LE(DisplayWidth(piece), 39u) << piece;
    EXPECT_EQ(piece, Drawable(piece)) << "whole characters only: " << piece;
    name_shown |=
        piece.find("...") != std::string::npos && piece.find("备份.sav") != std::string::npos;
  }
  EXPECT_TRUE(name_shown) << output;
}

TEST(ProgressOnTerminal, DumbTerminalGetsPlainTextThatFits) {
  TempTree tree;
  tree.Write(kDeepName, "save");
  const std::string output = ExportOnTerminal(tree, "dumb");
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no escape sequence";
  ExpectFitsAndShowsTheNameEnd(output);
}

TEST(ProgressOnTerminal, CapableTerminalErasesWithAnEscapeAndFitsToo) {
  TempTree tree;
  tree.Write(kDeepName, "save");
  const std::string output = ExportOnTerminal(tree, "xterm");
  EXPECT_NE(output.find("\r\x1b[K"), std::string::npos) << output;
  ExpectFitsAndShowsTheNameEnd(output);
}

TEST(ProgressOnTerminal, NothingWhenStandardErrorIsNoTerminal) {
  TempTree tree;
  tree.Write(kDeepName, "save");
  const CliRun run = RunCli({"export", "game", "-o", "out.dat"}, tree.root());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
