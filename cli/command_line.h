// The command line itself: its options, read with CLI11 in this one place, and the subcommand
// they name run.
#pragma once

#include <string>
#include <vector>

// Runs the command that args (UTF-8, without the program name) ask for; returns its exit
// status, or 2 for arguments that name no command (0 for --help and --version).
int RunCommandLine(const std::vector<std::string>& args);
