// diagnose GAME_DIR | --log LOG [--json]: the crash-log advice, in the order the GUI shows it.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/diagnose_command.h"
#include "cli/standard_output.h"
#include "diagnose/log_scanner.h"
#include "diagnose/log_sources.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "resources/diagnose_texts.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace {

void PrintText(const std::wstring_view text) { PrintLine(texts::Utf8(text)); }

// Text form: each advice on its own line as it is found, so a long log shows progress.
diagnose::ScanResult ScanToText(archive::ByteSource& log) {
  diagnose::ScanResult result = diagnose::ScanBytes(
      log, [](const diagnose::Hit& hit) { PrintText(texts::FindingText(hit.rule->finding)); });
  if (!result.found && !result.read_error) PrintText(texts::kAdviceFallback);
  return result;
}

// JSON form: one object, written as the advice is found, so that memory stays bounded whatever
// the log holds.
diagnose::ScanResult ScanToJson(archive::ByteSource& log, const std::string& log_name) {
  Print("{\"log\":" + CompactJson(log_name) + ",\"advice\":[");
  bool first = true;
  diagnose::ScanResult result = diagnose::ScanBytes(log, [&](const diagnose::Hit& hit) {
    const Json advice = {{"rule", hit.rule->id},
                         {"line", hit.line},
                         {"text", texts::Utf8(texts::FindingText(hit.rule->finding))}};
    Print((first ? "" : ",") + CompactJson(advice));
    first = false;
  });
  PrintLine(std::string("],\"fallback\":") +
            (!result.found && !result.read_error ? "true" : "false") + "}");
  return result;
}

// The game's own log, or the one the user named; a zip archive's logs each in turn.
std::vector<diagnose::LogSource> LogSources(const DiagnoseArgs& args) {
  std::vector<platform::NativePath> named;
  if (!args.log.empty()) named.push_back(platform::FromUtf8(args.log));
  return diagnose::AskedLogSources(platform::FromUtf8(args.game_dir), named,
                                   diagnose::Folders::kRefused);
}

// 0 when the log was read whole, else 2 with the reason on standard error. named is what the user
// gave: the game directory, or the log.
int DiagnoseOne(const diagnose::LogSource& source, const std::string& named, bool json,
                bool name_it) {
  const std::string log_name = diagnose::UserName(source);  // for messages
  platform::Error error;
  std::unique_ptr<archive::ByteSource> log = diagnose::OpenLogSource(source, &error);
  if (!log) {
    // The window's words, about what the user named: the directory, or the log itself.
    PrintError(texts::PlayerTextLine(named, texts::kWrongDirectory));
    PrintError(texts::ErrorLine(log_name, error));
    return 2;
  }
  if (name_it && !json) {
    PrintLine(texts::Fill(texts::kAnalyseLog, {{"log", texts::Printable(log_name)}}));
  }
  const diagnose::ScanResult result =
      json ? ScanToJson(*log, diagnose::DisplayName(source)) : ScanToText(*log);
  // A log read only in part is no clean bill of health: no fallback, and a failure status.
  if (result.read_error) {
    PrintError(texts::ErrorLine(log_name, result.error));
    return 2;
  }
  return 0;
}

}  // namespace

int RunDiagnose(const DiagnoseArgs& args) {
  const std::vector<diagnose::LogSource> sources = LogSources(args);
  const std::string& named = args.log.empty() ? args.game_dir : args.log;
  int status = 0;
  for (const diagnose::LogSource& source : sources) {
    if (DiagnoseOne(source, named, args.json, sources.size() > 1) != 0) status = 2;
  }
  return status;
}

void AddDiagnoseCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "diagnose", "Advice from the game's crash log, GAME_DIR/Tavrin_Data/output_log.txt");
  auto args = std::make_shared<DiagnoseArgs>();
  AddLogSource(command, "Where the log is (exactly one)", &args->game_dir, &args->log,
               "The log file itself ('-': standard input; a .gz log, or a .zip of logs, is read "
               "as the plain logs)");
  command->add_flag("--json", args->json,
                    "One JSON object: {\"log\", \"advice\": [{\"rule\", \"line\", \"text\"}], "
                    "\"fallback\"}");
  command->callback([args, exit_status] { *exit_status = RunDiagnose(*args); });
}
