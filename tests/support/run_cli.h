// Runs tavrin-doctor-cli as a separate process and captures what it prints.
#pragma once

#include <string>
#include <vector>

struct CliRun {
  int status = -1;  // exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the CLI with args in working directory cwd (empty: the current one).
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd = "",
              const std::string& stdin_bytes = "");
