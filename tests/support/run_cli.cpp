// Spawning the CLI through the shell, with every argument quoted.
#include "support/run_cli.h"

#include <cstdlib>

#include "support/system.h"
#include "support/temp_tree.h"

#ifndef TAVRIN_CLI_PATH
#define TAVRIN_CLI_PATH "tavrin-doctor-cli"
#endif

CliRun RunCli(const CliCall& call) {
  TempTree scratch;
  const std::string in_path = scratch.Write("stdin", call.stdin_bytes);
  const std::string err_path = scratch.Path("stderr");
  std::string command;
  if (!call.cwd.empty()) command += ShellChangeDirectory(call.cwd) + " && ";
  if (!call.before.empty()) command += call.before + " && ";
  if (!call.launcher.empty()) command += call.launcher + " ";
  // A wrapper such as "valgrind -q --error-exitcode=99" runs the CLI under a checker.
  if (const char* wrapper = std::getenv("TAVRIN_CLI_WRAPPER"))
    command += std::string(wrapper) + " ";
  command += ShellQuote(call.program.empty() ? std::string(TAVRIN_CLI_PATH) : call.program);
  for (const std::string& arg : call.args) command += " " + ShellQuote(arg);
  command += " <" + ShellQuote(in_path) + " 2>" + ShellQuote(err_path);
  if (!call.stdout_path.empty()) command += " >" + ShellQuote(call.stdout_path);
  const ShellRun shell = RunShell(command);
  CliRun run;
  run.status = shell.status;
  run.out = shell.out;
  run.err = ReadWholeFile(err_path);
  return run;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd,
              const std::string& stdin_bytes) {
  CliCall call;
  call.args = args;
  call.cwd = cwd;
  call.stdin_bytes = stdin_bytes;
  return RunCli(call);
}

std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

CliRun RunInTree(const TempTree& tree, const std::vector<std::string>& args,
                 const std::string& stdin_bytes) {
  CliCall call;
  call.args = args;
  call.cwd = tree.root();
  call.stdin_bytes = stdin_bytes;
  call.before = "export XDG_DATA_HOME=" + ShellQuote(tree.Path("data-home")) +
                " XDG_DATA_DIRS=" + ShellQuote(tree.Path("data-dirs"));
  return RunCli(call);
}
