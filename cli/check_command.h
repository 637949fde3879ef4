// The check command: what it is asked, the options and help that ask it (added to the command
// line by AddCheckCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// check GAME_DIR [--catalogues DIR] [--json]: the system check; 0 no check found a problem, 1
// one did, 2 GAME_DIR is no folder that can be examined.
struct CheckArgs {
  std::string game_directory;
  std::string catalogues;  // as VerifyArgs::catalogues
  bool json = false;
};
int RunCheck(const CheckArgs& args);

// Adds the check command to app, its run setting *exit_status.
void AddCheckCommand(CLI::App* app, int* exit_status);
