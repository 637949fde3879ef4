// repair GAME_DIR --from SOURCE [--catalogues DIR] [--backup DIR] [--dry-run] [--json]: the
// broken files replaced from a good copy, then the installation verified again.
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "repair/repair.h"
#include "resources/outcome_texts.h"
#include "resources/repair_texts.h"
#include "resources/texts.h"
#include "verify/catalogue_search.h"

namespace {

Json PathOrNull(const platform::NativePath& path) {
  return path.empty() ? Json(nullptr) : Json(platform::ToDisplay(path));
}

// One file as repair --json writes it: path, problem, outcome, expected, source_crc, reason,
// error, source, backup.
Json FileJson(const repair::FileRepair& file) {
  const bool failed = file.outcome == repair::RepairOutcome::kFailed;
  const bool differs = file.outcome == repair::RepairOutcome::kSourceDiffers;
  return {{"path", platform::ToDisplay(file.key)},
          {"problem", texts::ProblemKindId(file.problem)},
          {"outcome", texts::RepairOutcomeId(file.outcome)},
          {"expected", texts::Hex(file.expected)},
          {"source_crc", differs ? Json(texts::Hex(file.source_crc)) : Json(nullptr)},
          {"reason", failed ? Json(texts::RepairFailureId(file.failure)) : Json(nullptr)},
          {"error", failed ? Json(texts::RepairFailureReason(file)) : Json(nullptr)},
          {"source", PathOrNull(file.source)},
          {"backup", PathOrNull(file.backup)}};
}

// The whole run as repair --json writes it, its keys in this order: dry_run, ok, error, source,
// backup_folder, files, verification (verify --json's object: the final verification, or the
// first one on a dry run or when nothing could be done; null when SOURCE is no folder).
Json RepairJson(const repair::RepairResult& result, const RepairArgs& args) {
  Json out = {{"dry_run", args.dry_run},
              {"ok", result.ok()},
              {"error", nullptr},
              {"source", args.source},
              {"backup_folder", PathOrNull(result.backup_folder)},
              {"files", Json::array()},
              {"verification", nullptr}};
  if (result.status == repair::RepairStatus::kSourceNotFolder) {
    out["error"] = texts::kReasonSourceNotFolder;
    return out;
  }
  if (const wchar_t* error = texts::VerifyStatusText(result.before.status)) {
    out["error"] = texts::Utf8(error);
  }
  for (const repair::FileRepair& file : result.files) out["files"].push_back(FileJson(file));
  out["verification"] = VerificationJson(result.after ? *result.after : result.before);
  return out;
}

void PrintRepairText(const repair::RepairResult& result, const RepairArgs& args, double seconds) {
  if (result.status == repair::RepairStatus::kSourceNotFolder) {
    PrintLine(texts::Fill(texts::kCliError, {{"subject", texts::Printable(args.source)},
                                             {"reason", texts::kReasonSourceNotFolder}}),
              stderr);
    return;
  }
  if (result.status == repair::RepairStatus::kCannotCheck) {
    PrintVerificationText(result.before, seconds, stderr, args.game_directory);
    return;
  }
  if (result.files.empty()) {
    PrintLine(texts::kRepairNothing);
    return;
  }
  for (const repair::FileRepair& file : result.files) PrintLine(texts::RepairLine(file));
  PrintLine(texts::RepairSummary(result, args.dry_run));
  if (!result.backup_folder.empty()) {
    FlushStandardOutput();
    PrintLine(
        texts::Fill(texts::kCliBackupKept,
                    {{"folder", texts::Printable(platform::ToUserPath(result.backup_folder))}}),
        stderr);
  }
  if (result.after) PrintVerificationText(*result.after, seconds, stderr, args.game_directory);
}

int ExitStatus(const repair::RepairResult& result) {
  if (result.status != repair::RepairStatus::kRan) return 2;
  return result.ok() ? 0 : 1;
}

}  // namespace

int RunRepair(const RepairArgs& args) {
  ProgressLine progress;  // measures the time; repair draws no progress of its own
  repair::RepairOptions options;
  options.dry_run = args.dry_run;
  options.backup_root = platform::FromUtf8(args.backup);
  options.workers = args.jobs;
  const verify::VersionTable versions = verify::StandardVersionTable();
  const repair::RepairResult result = repair::RepairFromFolder(
      platform::FromUtf8(args.game_directory),
      verify::ChooseCatalogueFolder(platform::FromUtf8(args.catalogues), versions), versions,
      platform::FromUtf8(args.source), options);
  progress.Finish();
  if (args.json) {
    PrintLine(RepairJson(result, args).dump(2));
  } else {
    PrintRepairText(result, args, progress.Seconds());
  }
  return ExitStatus(result);
}
