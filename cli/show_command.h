// The show command: what it is asked, the options and help that ask it (added to the command
// line by AddShowCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// show CATALOGUE [--json | --sfv]
struct ShowArgs {
  std::string catalogue;
  bool json = false;
  bool sfv = false;
};
int RunShow(const ShowArgs& args);

// Adds the show command to app, its run setting *exit_status.
void AddShowCommand(CLI::App* app, int* exit_status);
