// The command line's subcommands: what each was asked, as the command line (command_line.cpp)
// fills it in, and the function that does it. Each returns the exit status: 0 success, 1
// problems found, 2 could not do the job.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"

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
