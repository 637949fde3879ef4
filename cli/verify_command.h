// The verify command: what it is asked, the options and help that ask it (added to the command
// line by AddVerifyCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// verify GAME_DIR [--catalogues DIR] [--unlisted] [--sha256] [--json]
// verify GAME_DIR --identify [--catalogues DIR] [--json]
struct VerifyArgs {
  std::string game_directory;
  std::string catalogues;  // empty: not given, the catalogues' folder is searched for
  bool unlisted = false;
  bool identify = false;  // score against every release catalogue (RunIdentify)
  bool sha256 = false;    // also compare the files with the release's SHA-256 list
  bool json = false;
  unsigned jobs = 1;
};
int RunVerify(const VerifyArgs& args);
// The release an installation is closest to, its marker aside: 0 the closest release matches in
// every file, 1 it does not (or no file matches any release), 2 nothing could be scored.
int RunIdentify(const VerifyArgs& args);

// Adds the verify command to app, its run setting *exit_status.
void AddVerifyCommand(CLI::App* app, int* exit_status);
