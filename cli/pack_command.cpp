// pack --from GOOD_GAME --for (REPORT.json | BUNDLE.zip) -o PACK [--catalogues DIR] [--json]: a
// repair pack of the files a player's report (or the one in their support bundle) names, for
// repair --from PACK.
#include <CLI/CLI.hpp>
#include <memory>

#include "checksum/hex.h"
#include "cli/command_options.h"
#include "cli/pack_command.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "repair/pack_request.h"
#include "repair/pack_writer.h"
#include "repair/report_reading.h"
#include "reports/json.h"
#include "resources/catalogue_texts.h"
#include "resources/outcome_texts.h"
#include "resources/pack_texts.h"
#include "resources/texts.h"
#include "verify/release.h"

namespace {

int ExitStatus(repair::PackWriteStatus status) {
  switch (status) {
    case repair::PackWriteStatus::kWritten:
      return 0;
    case repair::PackWriteStatus::kNothingToPack:
    case repair::PackWriteStatus::kFilesNotGood:
      return 1;
    case repair::PackWriteStatus::kGoodGameNotFolder:
    case repair::PackWriteStatus::kNoCatalogue:
    case repair::PackWriteStatus::kNoSha256List:
    case repair::PackWriteStatus::kWriteFailed:
      break;
  }
  return 2;
}

// The run as pack --json writes it: ok, error, output, release, files (path, outcome,
// expected, actual, error, expected_sha256, actual_sha256), bytes.
Json PackJson(const repair::PackWriteResult& result, const PackArgs& args,
              const std::string& release, const std::string& error) {
  Json out = {{"ok", result.status == repair::PackWriteStatus::kWritten && error.empty()},
              {"error", error.empty() ? Json(nullptr) : Json(error)},
              {"output", args.output},
              {"release", release.empty() ? Json(nullptr) : Json(release)},
              {"files", Json::array()},
              {"bytes", result.bytes}};
  for (const repair::PackedFile& file : result.files) {
    const bool packed = file.outcome == repair::PackFileOutcome::kPacked;
    const bool read = packed || file.outcome == repair::PackFileOutcome::kDiffers ||
                      file.outcome == repair::PackFileOutcome::kDiffersSha256;
    const auto sha256 = [](const std::optional<checksum::Sha256Digest>& digest) {
      return digest ? Json(checksum::Sha256Hex(*digest)) : Json(nullptr);
    };
    out["files"].push_back(
        {{"path", platform::ToDisplay(file.key)},
         {"outcome", texts::PackFileOutcomeId(file.outcome)},
         {"expected", checksum::CrcHex(file.expected)},
         {"actual", read ? Json(checksum::CrcHex(file.actual)) : Json(nullptr)},
         {"error",
          packed ? Json(nullptr) : Json(texts::PackFileReason(file, release, args.good_game))},
         {"expected_sha256", sha256(file.expected_sha256)},
         {"actual_sha256", read ? sha256(file.actual_sha256) : Json(nullptr)}});
  }
  return out;
}

// The subject of the error line for a pack not written: the file or folder concerned.
std::string FailureSubject(const repair::PackWriteResult& result, const PackArgs& args) {
  switch (result.status) {
    case repair::PackWriteStatus::kGoodGameNotFolder:
      return args.good_game;
    case repair::PackWriteStatus::kNoCatalogue:
      return result.catalogue_path.empty() ? args.report
                                           : platform::ToUserPath(result.catalogue_path);
    case repair::PackWriteStatus::kNoSha256List:
      return platform::ToUserPath(result.sha256_list_path);
    default:
      return args.output;
  }
}

void PrintPackText(const repair::PackWriteResult& result, const PackArgs& args,
                   const std::string& release, double seconds) {
  for (const repair::PackedFile& file : result.files) {
    PrintLine(texts::PackLine(file, release, args.good_game));
  }
  FlushStandardOutput();
  if (result.status == repair::PackWriteStatus::kWritten) {
    PrintLine(texts::ExportSummary(args.output, result.files.size(), result.bytes, seconds, 0),
              stderr);
    return;
  }
  PrintLine(
      texts::Fill(texts::kCliError, {{"subject", texts::Printable(FailureSubject(result, args))},
                                     {"reason", texts::PackFailureReason(result, release)}}),
      stderr);
}

// A report that cannot be used: said, and 2.
int ReportFailure(const PackArgs& args, const std::string& reason) {
  if (args.json) {
    PrintLine(IndentedJson(PackJson(repair::PackWriteResult(), args, "", reason)));
  } else {
    PrintLine(texts::Fill(texts::kCliError,
                          {{"subject", texts::Printable(args.report)}, {"reason", reason}}),
              stderr);
  }
  return 2;
}

}  // namespace

int RunPack(const PackArgs& args) {
  ProgressLine progress;  // measures the time; pack draws no progress of its own
  const repair::PackPlan plan =
      repair::PlanPack({platform::FromUtf8(args.good_game), platform::FromUtf8(args.report),
                        platform::FromUtf8(args.catalogues), platform::FromUtf8(args.output)});
  if (plan.report.status != repair::ReportStatus::kRead) {
    return ReportFailure(args, texts::ReportProblemReason(plan.report));
  }
  const repair::PackWriteResult result = repair::WritePack(plan.request);
  progress.Finish();
  const std::string release = verify::ReleaseUtf8(plan.request.release);
  if (args.json) {
    const std::string error = result.status == repair::PackWriteStatus::kWritten
                                  ? std::string()
                                  : texts::PackFailureReason(result, release);
    PrintLine(IndentedJson(PackJson(result, args, release, error)));
  } else {
    PrintPackText(result, args, release, progress.Seconds());
  }
  return ExitStatus(result.status);
}

void AddPackCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "pack", "Make a repair pack: the files a player's report names, from a good installation");
  auto args = std::make_shared<PackArgs>();
  command->add_option("--from", args->good_game, "A known-good installation of the same release")
      ->option_text("GOOD_GAME")
      ->required()
      ->check(NonEmpty());
  command
      ->add_option("--for", args->report,
                   "The player's report: the output of 'verify --json' (or 'repair --json'), "
                   "or the support bundle 'report' wrote (its verification.json is read); - "
                   "reads a report from standard input")
      ->option_text("REPORT")
      ->required()
      ->check(NonEmpty());
  command->add_option("-o,--output", args->output, "The repair pack to write (a zip archive)")
      ->option_text("PACK")
      ->required()
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  command->add_flag("--json", args->json, "Print one JSON object");
  command->callback([args, exit_status] { *exit_status = RunPack(*args); });
}
