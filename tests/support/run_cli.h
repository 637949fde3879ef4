// Runs tavrin-doctor-cli as a separate process and captures what it prints.
#pragma once

#include <string>
#include <vector>

class TempTree;

struct CliRun {
  int status = -1;  // exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

// One run of the CLI, with what the shell sets up around it.
struct CliCall {
  std::vector<std::string> args;
  std::string cwd;          // working directory (empty: the current one)
  std::string stdin_bytes;  // standard input
  std::string stdout_path;  // standard output goes to this file instead of being captured
  std::string before;       // shell commands run first, in the same shell ("ulimit -f 0")
  std::string launcher;     // words put before the program ("timeout 20")
  std::string program;      // a copy of the CLI to run instead of the one built (empty: that one)
};
CliRun RunCli(const CliCall& call);

// Runs the CLI with args in working directory cwd (empty: the current one).
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd = "",
              const std::string& stdin_bytes = "");

// Runs the CLI in tree's root, with XDG data folders inside the tree that hold no catalogue, so
// that where catalogues are searched for does not depend on the machine.
CliRun RunInTree(const TempTree& tree, const std::vector<std::string>& args,
                 const std::string& stdin_bytes = "");

// What the CLI printed, one string per line, without line ends (a last line without one is left
// out: every line printed ends with one).
std::vector<std::string> PrintedLines(const std::string& text);
