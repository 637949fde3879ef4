// The export command: what it is asked, the options and help that ask it (added to the command
// line by AddExportCommand) and its run, which returns the exit status.
#pragma once

#include <string>

#include "catalogue/catalogue_format.h"

namespace CLI {
class App;
}  // namespace CLI

// export GAME_DIR [-o FILE] [--sha256 FILE]
struct ExportArgs {
  std::string game_directory;
  std::string output = catalogue::kExportFileName;
  std::string sha256;  // --sha256: where the SHA-256 list goes ("-": standard output); empty: none
  unsigned jobs = 1;
};
int RunExport(const ExportArgs& args);

// Adds the export command to app, its run setting *exit_status.
void AddExportCommand(CLI::App* app, int* exit_status);
