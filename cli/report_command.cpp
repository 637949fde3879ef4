// report GAME_DIR -o FILE.zip [--catalogues DIR] [--json]: the support bundle a player mails,
// gathered by the core (bundle/support_report.h) in what verify, verify --identify, check and
// analyse print with --json (reports/report_documents.h), and the game's logs; the core redacts
// and writes it.
#include <CLI/CLI.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "bundle/support_bundle.h"
#include "bundle/support_report.h"
#include "checksum/parallel_crc.h"
#include "cli/command_options.h"
#include "cli/game_folder_argument.h"
#include "cli/report_command.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "reports/report_documents.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"
#include "verify/catalogue_search.h"

namespace {

Json RedactionsJson(const bundle::RedactionCounts& counts) {
  Json out = Json::object();
  for (std::size_t kind = 0; kind < bundle::kRedactionKinds; ++kind) {
    const auto which = static_cast<bundle::RedactionKind>(kind);
    out[bundle::RedactionKindName(which)] = counts[which];
  }
  return out;
}

// The run as report --json prints it: ok, error, output, files (name, bytes, cut, error),
// redactions (user, home, machine, ip, email).
Json SummaryJson(const ReportArgs& args, const bundle::BundleResult& result) {
  const bool written = result.status == bundle::BundleStatus::kWritten;
  Json files = Json::array();
  if (written) {
    for (const bundle::BundledFile& file : result.files) {
      files.push_back(
          {{"name", file.name},
           {"bytes", file.bytes},
           {"cut", file.cut},
           {"error", file.error.ok() ? Json(nullptr) : Json(texts::Reason(file.error))}});
    }
  }
  return {{"ok", written},
          {"error", written ? Json(nullptr) : Json(texts::Reason(result.error))},
          {"output", args.output},
          {"files", files},
          {"redactions", RedactionsJson(result.counts)}};
}

std::uint64_t Total(const bundle::RedactionCounts& counts) {
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts.by_kind) total += count;
  return total;
}

}  // namespace

int RunReport(const ReportArgs& args) {
  const platform::NativePath game = platform::FromUtf8(args.game_directory);
  if (!GameFolderIsThere(args.game_directory)) return 2;
  bundle::BundleRequest request;
  request.output = platform::FromUtf8(args.output);
  request.identity = bundle::SystemIdentity();
  request.tool_version = TAVRIN_VERSION;
  request.time = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  bundle::ReportSources sources;
  sources.game = game;
  verify::ReleaseCatalogues found =
      verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
  sources.versions = std::move(found.versions);
  sources.catalogues = std::move(found.search);
  sources.workers = checksum::DefaultWorkers();
  bundle::GatheredReport gathered =
      bundle::GatherReport(sources, ReportJson(args.game_directory), nullptr);
  request.documents = std::move(gathered.documents);
  request.logs = std::move(gathered.logs);
  const bundle::BundleResult result = bundle::WriteBundle(request);
  if (args.json) PrintLine(IndentedJson(SummaryJson(args, result)));
  if (result.status != bundle::BundleStatus::kWritten) {
    PrintError(texts::ErrorLine(args.output, result.error));
    return 2;
  }
  for (const bundle::BundledFile& file : result.files) {
    if (!file.error.ok()) PrintError(texts::ErrorLine(file.error));
  }
  if (!args.json) {
    PrintLine(
        texts::Fill(texts::kReportSummary, {{"output", texts::Printable(args.output)},
                                            {"files", std::to_string(result.files.size())},
                                            {"redactions", std::to_string(Total(result.counts))}}),
        stderr);
  }
  return 0;
}

void AddReportCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "report",
      "Write a support bundle: the verification, the system check, the logs' analysis and the "
      "logs themselves, in one zip, with user, profile and machine names, IP and e-mail "
      "addresses left out");
  auto args = std::make_shared<ReportArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  command->add_option("-o,--output", args->output, "The bundle to write (a zip)")
      ->option_text("FILE")
      ->required()
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  command->add_flag("--json", args->json,
                    "One JSON object: {\"ok\", \"error\", \"output\", \"files\": [{\"name\", "
                    "\"bytes\", \"cut\", \"error\"}], \"redactions\"}");
  command->callback([args, exit_status] { *exit_status = RunReport(*args); });
}
