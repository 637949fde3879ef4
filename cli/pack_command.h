// The pack command: what it is asked, the options and help that ask it (added to the command
// line by AddPackCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// pack --from GOOD_GAME --for REPORT.json -o PACK [--catalogues DIR] [--json]: 0 the pack was
// written, 1 not, because the report names no broken file or some file has no good copy in
// GOOD_GAME, 2 not, because the report, GOOD_GAME, the catalogue or the output could not be used.
struct PackArgs {
  std::string good_game;   // --from
  std::string report;      // --for: verify --json's (or repair --json's) report; "-" standard input
  std::string output;      // -o
  std::string catalogues;  // as VerifyArgs::catalogues
  bool json = false;
};
int RunPack(const PackArgs& args);

// Adds the pack command to app, its run setting *exit_status.
void AddPackCommand(CLI::App* app, int* exit_status);
