// Spawning the CLI through the shell, with every argument quoted.
#include "support/run_cli.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "support/temp_tree.h"

#ifndef TAVRIN_CLI_PATH
#define TAVRIN_CLI_PATH "tavrin-doctor-cli"
#endif

namespace {

#ifdef _WIN32
// cmd.exe: double quotes, with any inner double quote doubled.
std::string Quote(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}
const char* const kChangeDirectory = "cd /d ";
std::FILE* OpenPipe(const std::string& command) { return _popen(command.c_str(), "rb"); }
int ClosePipe(std::FILE* pipe) { return _pclose(pipe); }  // the exit status itself
#else
std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
const char* const kChangeDirectory = "cd ";
std::FILE* OpenPipe(const std::string& command) { return popen(command.c_str(), "r"); }
int ClosePipe(std::FILE* pipe) {
  const int raw = pclose(pipe);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd,
              const std::string& stdin_bytes) {
  TempTree scratch;
  const std::string in_path = scratch.Write("stdin", stdin_bytes);
  const std::string err_path = scratch.Path("stderr");
  std::string command;
  if (!cwd.empty()) command += kChangeDirectory + Quote(cwd) + " && ";
  // A wrapper such as "valgrind -q --error-exitcode=99" runs the CLI under a checker.
  if (const char* wrapper = std::getenv("TAVRIN_CLI_WRAPPER"))
    command += std::string(wrapper) + " ";
  command += Quote(TAVRIN_CLI_PATH);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " <" + Quote(in_path) + " 2>" + Quote(err_path);
  CliRun run;
  std::FILE* pipe = OpenPipe(command);
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  run.status = ClosePipe(pipe);
  run.err = ReadWholeFile(err_path);
  return run;
}
