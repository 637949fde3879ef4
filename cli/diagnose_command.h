// The diagnose command: what it is asked, the options and help that ask it (added to the command
// line by AddDiagnoseCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// diagnose (GAME_DIR | --log FILE) [--json]
struct DiagnoseArgs {
  std::string game_dir;
  std::string log;
  bool json = false;
};
int RunDiagnose(const DiagnoseArgs& args);

// Adds the diagnose command to app, its run setting *exit_status.
void AddDiagnoseCommand(CLI::App* app, int* exit_status);
