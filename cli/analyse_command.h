// The analyse command: what it is asked, the options and help that ask it (added to the command
// line by AddAnalyseCommand) and its run, which returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

// analyse (GAME_DIR | --log FILE...) [--json] [--summary] [--verify] [--for-player-reply]
// [--catalogues DIR]
struct AnalyseArgs {
  std::string game_dir;
  std::vector<std::string> logs;
  bool json = false;
  bool summary = false;  // the totals over all logs at the end, instead of each log's text report
  bool triage = false;   // with the summary, one row per input and the crashes grouped
  bool verify = false;
  // The advice without its request to mail the log, for support's reply to a player who has.
  bool for_player_reply = false;
  std::string catalogues;  // as VerifyArgs::catalogues
  unsigned jobs = 1;
};
int RunAnalyse(const AnalyseArgs& args);

// Adds the analyse command to app, its run setting *exit_status.
void AddAnalyseCommand(CLI::App* app, int* exit_status);
