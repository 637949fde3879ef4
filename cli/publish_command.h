// The publish command: what it is asked, the options and help that ask it (added to the command
// line by AddPublishCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// publish GOOD_GAME -o DIR [--catalogues DIR] [--json]: 0 the mirror was laid out whole, 1 not,
// because GOOD_GAME is not a good copy (a file differs, changed while it was copied, or the
// catalogue names a path no mirror may hold), 2 not, because GOOD_GAME could not be verified, the
// release's SHA-256 list cannot be used, or DIR could not be written.
struct PublishArgs {
  std::string good_game;
  std::string output;      // -o: the mirror's folder
  std::string catalogues;  // as VerifyArgs::catalogues
  bool json = false;
};
int RunPublish(const PublishArgs& args);

// Adds the publish command to app, its run setting *exit_status.
void AddPublishCommand(CLI::App* app, int* exit_status);
