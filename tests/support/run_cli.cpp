// Spawning the CLI through the shell, with every argument quoted.
#include "support/run_cli.h"

#include <cstdlib>

#include "support/system.h"
#include "support/temp_tree.h"

#ifndef TAVRIN_CLI_PATH
#define TAVRIN_CLI_PATH "tavrin-doctor-cli"
#endif

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd,
              const std::string& stdin_bytes) {
  TempTree scratch;
  const std::string in_path = scratch.Write("stdin", stdin_bytes);
  const std::string err_path = scratch.Path("stderr");
  std::string command;
  if (!cwd.empty()) command += ShellChangeDirectory(cwd) + " && ";
  // A wrapper such as "valgrind -q --error-exitcode=99" runs the CLI under a checker.
  if (const char* wrapper = std::getenv("TAVRIN_CLI_WRAPPER"))
    command += std::string(wrapper) + " ";
  command += ShellQuote(TAVRIN_CLI_PATH);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " <" + ShellQuote(in_path) + " 2>" + ShellQuote(err_path);
  const ShellRun shell = RunShell(command);
  CliRun run;
  run.status = shell.status;
  run.out = shell.out;
  run.err = ReadWholeFile(err_path);
  return run;
}
