// check GAME_DIR [--catalogues DIR] [--json]: the system check, each check's verdict, evidence
// and advice, as text for people or as one JSON object.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/command_options.h"
#include "cli/game_folder_argument.h"
#include "cli/standard_output.h"
#include "diagnose/system_check.h"
#include "diagnose/system_check_facts.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "reports/system_check_json.h"
#include "resources/outcome_texts.h"
#include "resources/system_check_texts.h"
#include "verify/catalogue_search.h"

namespace {

// A value on one text line: numbers and flags as JSON has them, text made Printable.
std::string TextValue(const Json& value) {
  return value.is_string() ? texts::Printable(value.get<std::string>()) : CompactJson(value);
}

// "ok       free_space: Free space on the game's drive", its evidence indented below (a list of
// records one record a line), then the advice.
void PrintText(const std::vector<diagnose::CheckResult>& results) {
  for (const diagnose::CheckResult& result : results) {
    std::string verdict = diagnose::VerdictName(result.verdict);
    verdict.resize(8, ' ');
    PrintLine(verdict + diagnose::CheckIdName(result.id) + ": " + texts::CheckTitle(result.id));
    const Json evidence = CheckEvidenceJson(result);  // held: items() refers to it
    for (const auto& [key, value] : evidence.items()) {
      if (!value.is_array()) {
        PrintLine("    " + key + ": " + TextValue(value));
        continue;
      }
      for (const Json& record : value) {
        std::string line = "    " + key + ":";
        for (const auto& [name, field] : record.items())
          line += " " + name + "=" + TextValue(field);
        PrintLine(line);
      }
    }
    PrintLine(std::string("    advice: ") + texts::CheckAdvice(result.finding));
  }
}

}  // namespace

int RunCheck(const CheckArgs& args) {
  const platform::NativePath game = platform::FromUtf8(args.game_directory);
  if (!GameFolderIsThere(args.game_directory)) return 2;
  const verify::ReleaseCatalogues found =
      verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
  const std::vector<diagnose::CheckResult> results =
      diagnose::RunSystemChecks(diagnose::GatherCheckFacts(game, found.search));
  if (args.json) {
    PrintLine(IndentedJson(SystemCheckJson(args.game_directory, results)));
  } else {
    PrintText(results);
  }
  return diagnose::AnyProblem(results) ? 1 : 0;
}

void AddCheckCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "check",
      "Check the system for what keeps the game from starting: free space, paths, "
      "folders, Windows settings, the system and its display adapters");
  auto args = std::make_shared<CheckArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  command->add_flag("--json", args->json,
                    "One JSON object: {\"checks\": [{\"id\", \"verdict\", \"evidence\", "
                    "\"advice\"}], \"tool_version\", \"game\", \"problem\"}");
  command->callback([args, exit_status] { *exit_status = RunCheck(*args); });
}
