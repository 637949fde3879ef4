// repair GAME_DIR [--from SOURCE] [--ca-file FILE] [--catalogues DIR] [--backup DIR]
// [--trust-pack] [--dry-run] [--json]: the broken files replaced from a good copy (a folder, a
// repair pack, an https:// folder mirror or zip, or the release's mirror), then the installation
// verified again.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <memory>

#include "checksum/hex.h"
#include "cli/command_options.h"
#include "cli/progress.h"
#include "cli/repair_command.h"
#include "cli/standard_output.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "repair/download_test_timing.h"
#include "repair/remote_repair.h"
#include "repair/repair.h"
#include "reports/json.h"
#include "reports/verification_json.h"
#include "resources/outcome_texts.h"
#include "resources/remote_texts.h"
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

Json BytesOrNull(const std::optional<std::uint64_t>& bytes) {
  return bytes ? Json(*bytes) : Json(nullptr);
}

// One file as repair --json writes it: path, problem, outcome, expected, source_crc, reason,
// error, source, backup, checked_by, expected_sha256, source_sha256, download_bytes (a server's
// file: the bytes downloaded, or on a dry run to download; null otherwise), resumed_from (the
// bytes an earlier run had downloaded; null for a source that does not download).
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
          {"source_sha256", Sha256OrNull(file.source_sha256)},
          {"download_bytes", BytesOrNull(file.download_bytes)},
          {"resumed_from", file.download_bytes ? Json(file.resumed_from) : Json(nullptr)}};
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
// one), crc32_only (the copies were checked by CRC-32 alone), source_url (the server's address
// used: --from's, or the release's mirror; null for a folder or pack), download_bytes (the bytes
// downloaded, or on a dry run to download; null when no file comes from a server).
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
              {"crc32_only", result.crc32_only},
              {"source_url", result.source_url.empty() ? Json(nullptr) : Json(result.source_url)},
              {"download_bytes", nullptr}};
  bool downloads = false;
  const std::uint64_t downloaded = texts::DownloadBytes(result, &downloads);
  if (downloads) out["download_bytes"] = downloaded;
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

// What came from a server: a dry run's total to download (standard output, after the plan), a
// run's downloaded bytes (standard error).
void PrintDownloads(const repair::RepairResult& result, bool dry_run) {
  bool downloads = false;
  const std::uint64_t bytes = texts::DownloadBytes(result, &downloads);
  if (!downloads) return;
  std::uint64_t files = 0;
  std::uint64_t resumed = 0;
  for (const repair::FileRepair& file : result.files) {
    if (file.download_bytes && (*file.download_bytes > 0 || !dry_run)) ++files;
    resumed += file.resumed_from;
  }
  if (dry_run) {
    PrintLine(texts::Fill(texts::kDownloadPlan,
                          {{"bytes", texts::HumanBytes(bytes)}, {"files", std::to_string(files)}}));
    return;
  }
  if (bytes == 0 && resumed == 0) return;
  FlushStandardOutput();
  const std::string continued =
      resumed > 0 ? texts::Fill(texts::kCliDownloadResumed, {{"bytes", texts::HumanBytes(resumed)}})
                  : std::string();
  PrintLine(texts::Fill(texts::kCliDownloaded, {{"bytes", texts::HumanBytes(bytes)},
                                                {"source", texts::Printable(result.source_url)},
                                                {"resumed", continued}}),
            stderr);
}

// The progress of the downloads on standard error: bytes, rate, time left.
class DownloadProgress : public repair::RepairObserver {
 public:
  explicit DownloadProgress(ProgressLine* line) : m_line(line) {}
  void OnStart(std::uint64_t files, std::uint64_t bytes) override {
    m_line->SetTotals(files, bytes);
  }
  void OnBytes(std::uint64_t bytes) override { m_line->Bytes(bytes); }
  void OnFileDone(const repair::FileRepair& file) override {
    m_line->File(platform::ToDisplay(file.key));
  }

 private:
  ProgressLine* m_line;
};

repair::RepairResult RepairAsAsked(const RepairArgs& args, const repair::RepairOptions& options) {
  const platform::NativePath game = platform::FromUtf8(args.game_directory);
  const verify::ReleaseCatalogues found =
      verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
  repair::DownloadSettings downloads;
  downloads.transport = repair::HttpsTransport();
  downloads.ca_file = platform::FromUtf8(args.ca_file);
  repair::ApplyTestTiming(std::getenv(repair::kTestTimingVariable), &downloads);
  if (args.source.empty()) {
    return repair::RepairFromMirror(game, found.search, found.versions, downloads, options);
  }
  if (repair::LooksLikeUrl(args.source)) {
    return repair::RepairFromUrl(game, found.search, found.versions, args.source, downloads,
                                 options);
  }
  return repair::RepairFrom(game, found.search, found.versions, platform::FromUtf8(args.source),
                            options);
}

void PrintRepairText(const repair::RepairResult& result, const RepairArgs& args, double seconds) {
  if (SourceFailed(result)) {
    // Without --from the release's mirror was the source: the game folder is what was named.
    const std::string& subject = args.source.empty() ? args.game_directory : args.source;
    PrintLine(texts::Fill(texts::kCliError, {{"subject", texts::Printable(subject)},
                                             {"reason", texts::SourceFailureReason(result)}}),
              stderr);
    return;
  }
  if (result.status == repair::RepairStatus::kCannotCheck) {
    PrintVerificationText(result.before, seconds, stderr, args.game_directory);
    return;
  }
  if (args.source.empty() && !result.source_url.empty()) {
    const std::string release =
        texts::Printable(verify::ReleaseUtf8(result.before.release.value_or("")));
    PrintLine(texts::Fill(texts::kCliMirrorUsed,
                          {{"release", release}, {"source", texts::Printable(result.source_url)}}),
              stderr);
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
  PrintDownloads(result, args.dry_run);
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
  ProgressLine progress;  // measures the time, and draws a download's progress
  repair::RepairOptions options;
  options.dry_run = args.dry_run;
  options.backup_root = platform::FromUtf8(args.backup);
  options.workers = args.jobs;
  options.trust_pack = args.trust_pack;
  // Downloads draw their progress on a terminal; a local copy is over too soon to need one.
  // Without a terminal nobody hears it, and the server is not asked the sizes of its total.
  DownloadProgress told(&progress);
  if (progress.enabled() && (args.source.empty() || repair::LooksLikeUrl(args.source))) {
    options.observer = &told;
  }
  const repair::RepairResult result = RepairAsAsked(args, options);
  progress.Finish();
  if (args.json) {
    PrintLine(IndentedJson(RepairJson(result, args)));
  } else {
    PrintRepairText(result, args, progress.Seconds());
  }
  return ExitStatus(result);
}

void AddRepairCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "repair",
      "Replace the broken files of an installation from a good copy, keeping the old ones");
  auto args = std::make_shared<RepairArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  command
      ->add_option("--from", args->source,
                   "Folder holding good copies, laid out as the game directory (a second "
                   "installation, an unpacked installer), a repair pack made by 'pack', or an "
                   "https:// address: a folder mirror (ending in /) or a zip archive (.zip), of "
                   "which only the broken files are downloaded (default: the release's mirror, "
                   "when the publisher's list names one)")
      ->option_text("SOURCE")
      ->check(NonEmpty());
  command
      ->add_option("--ca-file", args->ca_file,
                   "Check an https:// source's certificate against this PEM CA file instead of "
                   "the system's (a private mirror)")
      ->option_text("FILE")
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  command
      ->add_option("--backup", args->backup,
                   "Keep the replaced files in a dated folder inside DIR (default: "
                   "GAME_DIR/.tavrin-doctor-backup)")
      ->option_text("DIR")
      ->check(NonEmpty());
  command->add_flag("--trust-pack", args->trust_pack,
                    "Take a repair pack by CRC-32 alone where the release has no SHA-256 list "
                    "(CRC-32 can be forged: only for a pack you know)");
  command->add_flag("--dry-run", args->dry_run,
                    "Print what would be repaired from where; write nothing (the marker neither)");
  command->add_flag("--json", args->json, "Print one JSON object");
  AddJobsOption(command, &args->jobs);
  command->callback([args, exit_status] { *exit_status = RunRepair(*args); });
}
