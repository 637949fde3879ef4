// The report command: what it is asked, the options and help that ask it (added to the command
// line by AddReportCommand) and its run, which returns the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// report GAME_DIR -o FILE.zip [--catalogues DIR] [--json]: the support bundle (verification,
// identification where it is needed, system check, log analysis, the logs), redacted; 0 written,
// 2 GAME_DIR is no folder or the bundle could not be written.
struct ReportArgs {
  std::string game_directory;
  std::string output;      // -o
  std::string catalogues;  // as VerifyArgs::catalogues
  bool json = false;
};
int RunReport(const ReportArgs& args);

// Adds the report command to app, its run setting *exit_status.
void AddReportCommand(CLI::App* app, int* exit_status);
