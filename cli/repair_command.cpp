// repair GAME_DIR --from SOURCE [--catalogues DIR] [--backup DIR] [--trust-pack] [--dry-run]
// [--json]: the
// broken files replaced from a good copy (a folder or a repair pack), then the installation
// verified again.
#include "checksum/hex.h"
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
#include "resources/verify_texts.h"
#include "verify/catalogue_search.h"
#include "verify/release.h"

namespace {

Json PathOrNull(const platform::NativePath& path) {
  return path.empty() ? Json(nullptr) : Json(platform::ToDisplay(path));
}

Json Sha256OrNull(const std::optional<checksum::Sha256Digest>& digest) {
  return digest ? Json(checksum::Sha256Hex(*digest)) : Json(nullptr);
}

// One file as repair --json writes it: path, problem, outcome, expected, source_crc, reason,
// error, source, backup, checked_by, expected_sha256, source_sha256.
Json FileJson(const repair::FileRepair& file) {
  const bool failed = file.outcome == repair::RepairOutcome::kFailed ||
                      file.outcome == repair::RepairOutcome::kWouldFail;
  const bool differs = file.outcome == repair::RepairOutcome::kSourceDiffers;
  const char* checked_by = texts::CheckedById(file.checked_by);
  return {{"path", platform::ToDisplay(file.key)},
          {"problem", texts::ProblemKindId(file.problem)},
          {"outcome", texts::RepairOutcomeId(file.outcome)},
          {"expected", checksum::CrcHex(file.expected)},
          {"source_crc", differs ? Json(checksum::CrcHex(file.source_crc)) : Json(nullptr)},
          {"reason", failed ? Json(texts::RepairFailureId(file.failure)) : Json(nullptr)},
          {"error", failed ? Json(texts::RepairFailureReason(file)) : Json(nullptr)},
          {"source", PathOrNull(file.source)},
          {"backup", PathOrNull(file.backup)},
          {"checked_by", *checked_by != '\0' ? Json(checked_by) : Json(nullptr)},
          {"expected_sha256", Sha256OrNull(file.expected_sha256)},
          {"source_sha256", Sha256OrNull(file.source_sha256)}};
}

// An entry of a pack that was refused: name, reason, crc, expected, sha256, expected_sha256.
Json RefusedJson(const repair::RefusedEntry& entry) {
  const bool differs = entry.reason == repair::Refusal::kDiffersFromManifest ||
                       entry.reason == repair::Refusal::kDiffersFromCatalogue;
  return {{"name", texts::ControlsEscaped(entry.name)},
          {"reason", texts::RefusalId(entry.reason)},
          {"crc", differs ? Json(checksum::CrcHex(entry.crc)) : Json(nullptr)},
          {"expected", differs ? Json(checksum::CrcHex(entry.expected)) : Json(nullptr)},
          {"sha256", Sha256OrNull(entry.sha256)},
          {"expected_sha256", Sha256OrNull(entry.expected_sha256)}};
}

bool SourceFailed(const repair::RepairResult& result) {
  return result.status != repair::RepairStatus::kRan &&
         result.status != repair::RepairStatus::kCannotCheck;
}

// The whole run as repair --json writes it, its keys in this order: dry_run, ok, error, source,
// pack_release, backup_folder, files, refused, verification (verify --json's object: the final
// verification, or the first one on a dry run or when nothing could be done; null when SOURCE
// could not be used before verification), sha256_list (the release's list used; null without
// one), crc32_only (the copies were checked by CRC-32 alone).
Json RepairJson(const repair::RepairResult& result, const RepairArgs& args) {
  Json out = {{"dry_run", args.dry_run},
              {"ok", result.ok()},
              {"error", nullptr},
              {"source", args.source},
              {"pack_release", nullptr},
              {"backup_folder", PathOrNull(result.backup_folder)},
              {"files", Json::array()},
              {"refused", Json::array()},
              {"verification", nullptr},
              {"sha256_list", nullptr},
              {"crc32_only", result.crc32_only}};
  if (result.before.sha256_list) {
    out["sha256_list"] = platform::ToDisplay(result.before.sha256_list_path);
  }
  if (!result.pack_release.empty()) {
    out["pack_release"] = verify::ReleaseUtf8(result.pack_release);
  }
  for (const repair::RefusedEntry& entry : result.refused) {
    out["refused"].push_back(RefusedJson(entry));
  }
  if (SourceFailed(result)) {
    out["error"] = texts::SourceFailureReason(result);
    if (result.status == repair::RepairStatus::kPackForOtherRelease ||
        result.status == repair::RepairStatus::kPackWithoutSha256List) {
      out["verification"] = VerificationJson(result.before);
    }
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
  if (SourceFailed(result)) {
    PrintLine(texts::Fill(texts::kCliError, {{"subject", texts::Printable(args.source)},
                                             {"reason", texts::SourceFailureReason(result)}}),
              stderr);
    return;
  }
  if (result.status == repair::RepairStatus::kCannotCheck) {
    PrintVerificationText(result.before, seconds, stderr, args.game_directory);
    return;
  }
  // The final verification names the catalogue; without one, the first does it here.
  if (!result.after) PrintCatalogueChoice(result.before);
  if (result.files.empty()) {
    PrintLine(texts::kRepairNothing);
    return;
  }
  if (result.crc32_only) PrintLine(texts::Crc32OnlyLine(result), stderr);
  for (const repair::RefusedEntry& entry : result.refused) PrintLine(texts::RefusedLine(entry));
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
  options.trust_pack = args.trust_pack;
  const verify::VersionTable versions = verify::StandardVersionTable();
  const repair::RepairResult result = repair::RepairFrom(
      platform::FromUtf8(args.game_directory),
      verify::ChooseCatalogueFolder(platform::FromUtf8(args.catalogues), versions), versions,
      platform::FromUtf8(args.source), options);
  progress.Finish();
  if (args.json) {
    PrintLine(IndentedJson(RepairJson(result, args)));
  } else {
    PrintRepairText(result, args, progress.Seconds());
  }
  return ExitStatus(result);
}
