// The repair command: what it is asked, the options and help that ask it (added to the command
// line by AddRepairCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// repair GAME_DIR --from SOURCE [--catalogues DIR] [--backup DIR] [--trust-pack] [--dry-run]
// [--json]: 0 the installation verifies afterwards (or needed nothing), 1 problems remain (a dry
// run: there are problems), 2 nothing could be done (not a game folder, no catalogue, SOURCE not
// a folder, a pack without the release's SHA-256 list).
struct RepairArgs {
  std::string game_directory;
  // --from: a folder laid out as the game folder, a repair pack, or an https:// address (a
  // folder mirror or a zip); empty: the release's mirror from the publisher's list
  std::string source;
  std::string ca_file;     // --ca-file: the PEM CA a server is checked against; empty: the system's
  std::string catalogues;  // as VerifyArgs::catalogues
  std::string backup;      // empty: the backup folder inside the game folder
  bool trust_pack = false;  // take a pack by CRC-32 where the release has no SHA-256 list
  bool dry_run = false;
  bool json = false;
  unsigned jobs = 1;
};
int RunRepair(const RepairArgs& args);

// Adds the repair command to app, its run setting *exit_status.
void AddRepairCommand(CLI::App* app, int* exit_status);
