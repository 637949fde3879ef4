// diagnose GAME_DIR | --log FILE [--json]: the crash-log advice, in the order the GUI shows it.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/standard_output.h"
#include "diagnose/log_scanner.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace {

void PrintText(const std::wstring_view text) { PrintLine(texts::Utf8(text)); }

// Text form: each advice on its own line as it is found, so a long log shows progress.
diagnose::ScanResult ScanToText(platform::File& log) {
  const diagnose::ScanResult result = diagnose::ScanStream(
      log, [](const diagnose::Hit& hit) { PrintText(texts::FindingText(hit.rule->finding)); });
  if (!result.found && !result.read_error) PrintText(texts::kAdviceFallback);
  return result;
}

// JSON form: one object, written as the advice is found, so that memory stays bounded whatever
// the log holds.
diagnose::ScanResult ScanToJson(platform::File& log, const std::string& log_name) {
  Print("{\"log\":" + CompactJson(log_name) + ",\"advice\":[");
  bool first = true;
  const diagnose::ScanResult result = diagnose::ScanStream(log, [&](const diagnose::Hit& hit) {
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

}  // namespace

int RunDiagnose(const DiagnoseArgs& args) {
  const platform::NativePath log_path = args.log.empty()
                                            ? diagnose::LogPath(platform::FromUtf8(args.game_dir))
                                            : platform::FromUtf8(args.log);
  const std::string log_name = platform::ToUserPath(log_path);  // for messages
  platform::Error error;
  platform::File log = args.log.empty() ? platform::OpenShared(log_path, &error)
                                        : platform::OpenNamedInput(log_path, &error);
  if (!log) {
    // The window's words, about what the user named: the directory, or the log itself.
    PrintError(
        texts::PlayerTextLine(args.log.empty() ? args.game_dir : args.log, texts::kWrongDirectory));
    PrintError(texts::ErrorLine(log_name, error));
    return 2;
  }
  const diagnose::ScanResult result =
      args.json ? ScanToJson(log, platform::ToDisplay(log_path)) : ScanToText(log);
  // A log read only in part is no clean bill of health: no fallback, and a failure status.
  if (result.read_error) {
    PrintError(texts::ErrorLine(log_name, result.error));
    return 2;
  }
  return 0;
}
