// The crc command: what it is asked, the options and help that ask it (added to the command
// line by AddCrcCommand) and its run, which returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

// What crc --check prints, as sha256sum -c has it; of --quiet, --status and --warn the last given
// counts.
enum class CheckOutput {
  kEveryLine,  // a line per listed file, the reasons and the warnings
  kQuiet,      // --quiet: no "OK" lines
  kStatus,     // --status: no line per file and no warnings; only the reasons files were unread
  kWarn,       // --warn: every line, and each line that is no checksum line when it is met
};

// crc [--sfv] FILE... | crc --check LIST [--root DIR] [--quiet|--status|--warn] [--strict]
// [--ignore-missing]
struct CrcArgs {
  std::vector<std::string> files;
  bool sfv = false;    // --sfv: the files as an SFV list
  bool check = false;  // --check given: list names the list
  std::string list;
  std::string root;
  CheckOutput output = CheckOutput::kEveryLine;
  bool strict = false;          // a line that is no checksum line fails the check
  bool ignore_missing = false;  // listed files that do not exist are passed over
  unsigned jobs = 1;
};
int RunCrc(const CrcArgs& args);

// Adds the crc command to app, its run setting *exit_status.
void AddCrcCommand(CLI::App* app, int* exit_status);
