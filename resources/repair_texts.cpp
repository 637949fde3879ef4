// repair's words and ids.
#include "resources/repair_texts.h"

#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/remote_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

std::string Shown(const platform::NativePath& path) {
  return Printable(platform::ToUserPath(path));
}

std::string ReasonAbout(const char* pattern, const platform::Error& error) {
  return Fill(pattern, {{"path", Shown(error.path())}, {"reason", Reason(error)}});
}

}  // namespace

std::string RepairFailureReason(const repair::FileRepair& file) {
  switch (file.failure) {
    case repair::RepairFailure::kNotAKey:
      return kReasonOutsideRoot;
    case repair::RepairFailure::kLink:
      return ReasonAbout(kReasonRepairLink, file.error);
    case repair::RepairFailure::kNotAFolder:
      return ReasonAbout(kReasonRepairNotAFolder, file.error);
    case repair::RepairFailure::kNotAFile:
      return kReasonRepairNotAFile;
    case repair::RepairFailure::kSourceUnreadable:
      return ReasonAbout(kReasonRepairSourceUnreadable, file.error);
    case repair::RepairFailure::kCannotCreateFolder:
      return ReasonAbout(kReasonRepairCannotCreateFolder, file.error);
    case repair::RepairFailure::kBackupFailed:
      return ReasonAbout(kReasonRepairBackupFailed, file.error);
    case repair::RepairFailure::kWriteFailed:
      return ReasonAbout(kReasonRepairWriteFailed, file.error);
    case repair::RepairFailure::kReadBackFailed:
      return ReasonAbout(kReasonRepairReadBack, file.error);
    case repair::RepairFailure::kInUse:
      return kReasonRepairInUse;
    case repair::RepairFailure::kNotInSha256List:
      return kReasonRepairNotInSha256List;
    case repair::RepairFailure::kReplaceFailed:
    case repair::RepairFailure::kNone:
      break;
  }
  return ReasonAbout(kReasonRepairReplaceFailed, file.error);
}

std::string RefusalReason(const repair::RefusedEntry& entry) {
  const std::string crc = checksum::CrcHex(entry.crc);
  const std::string expected = checksum::CrcHex(entry.expected);
  switch (entry.reason) {
    case repair::Refusal::kOutsideGame:
      return kReasonRefusedOutside;
    case repair::Refusal::kNotInManifest:
      return kReasonRefusedNotInManifest;
    case repair::Refusal::kDuplicate:
      return kReasonRefusedDuplicate;
    case repair::Refusal::kDiffersFromManifest:
      return Fill(kReasonRefusedDiffersFromManifest, {{"crc", crc}, {"expected", expected}});
    case repair::Refusal::kNotInCatalogue:
      return kReasonRefusedNotInCatalogue;
    case repair::Refusal::kDiffersFromList:
      return Fill(kReasonRefusedDiffersFromList,
                  {{"sha256", checksum::Sha256Hex(entry.sha256.value_or(checksum::Sha256Digest{}))},
                   {"expected", checksum::Sha256Hex(
                                    entry.expected_sha256.value_or(checksum::Sha256Digest{}))}});
    case repair::Refusal::kNotInSha256List:
      return kReasonRefusedNotInSha256List;
    case repair::Refusal::kOverlapping:
      return kReasonOverlappingEntry;
    case repair::Refusal::kDiffersFromCatalogue:
      break;
  }
  return Fill(kReasonRefusedDiffersFromCatalogue, {{"crc", crc}, {"expected", expected}});
}

std::string RefusedLine(const repair::RefusedEntry& entry) {
  return Fill(kRepairLineRefused,
              {{"name", Printable(entry.name)}, {"reason", RefusalReason(entry)}});
}

std::string SourceFailureReason(const repair::RepairResult& result) {
  switch (result.status) {
    case repair::RepairStatus::kSourceUnreadable:
      // A server's source fails on something else than its address: a --ca-file, say.
      if (!result.source_error.path().empty() &&
          result.source_error.path() != platform::FromUtf8(result.source_url)) {
        return Fill(kReasonAt, {{"path", Shown(result.source_error.path())},
                                {"reason", Reason(result.source_error)}});
      }
      return Reason(result.source_error);
    case repair::RepairStatus::kNotAPack:
      return kReasonNotAPack;
    case repair::RepairStatus::kDamagedManifest:
      return kReasonDamagedManifest;
    case repair::RepairStatus::kPackForOtherRelease:
      return Fill(kReasonPackOtherRelease,
                  {{"pack", ReleaseShown(result.pack_release)},
                   {"release", ReleaseShown(result.before.release.value_or(std::string()))}});
    case repair::RepairStatus::kUrlRefused:
      return UrlRefusalReason(result.url_refusal);
    case repair::RepairStatus::kNoMirror:
    case repair::RepairStatus::kMirrorListUnusable:
      return MirrorReason(result);
    case repair::RepairStatus::kPackWithoutSha256List:
      return Fill(result.source_url.empty() && result.mirror_list.path.empty()
                      ? kReasonPackWithoutSha256List
                      : kReasonServerWithoutSha256List,
                  {{"release", ReleaseShown(result.before.release.value_or(std::string()))},
                   {"list", Shown(result.before.sha256_list_path)},
                   {"reason", Sha256ListReason(result.before)}});
    case repair::RepairStatus::kRan:
    case repair::RepairStatus::kCannotCheck:
    case repair::RepairStatus::kSourceNotFolder:
      break;
  }
  return kReasonSourceNotFolder;
}

std::string RepairLine(const repair::FileRepair& file) {
  const std::string path = Printable(platform::ToDisplay(file.key));
  switch (file.outcome) {
    case repair::RepairOutcome::kRepaired:
      return Fill(kRepairLineRepaired, {{"path", path}});
    case repair::RepairOutcome::kWouldRepair:
      return Fill(kRepairLineWouldRepair, {{"path", path}, {"source", Shown(file.source)}});
    case repair::RepairOutcome::kNoSource:
      return Fill(kRepairLineNoSource, {{"path", path}});
    case repair::RepairOutcome::kSourceDiffers: {
      std::string line =
          Fill(kRepairLineSourceDiffers, {{"path", path},
                                          {"expected", checksum::CrcHex(file.expected)},
                                          {"actual", checksum::CrcHex(file.source_crc)}});
      if (file.source_sha256 && file.expected_sha256) {
        line +=
            Fill(kRepairSha256Differs, {{"expected", checksum::Sha256Hex(*file.expected_sha256)},
                                        {"actual", checksum::Sha256Hex(*file.source_sha256)}});
      }
      return line;
    }
    case repair::RepairOutcome::kWouldFail:
      return Fill(kRepairLineWouldFail, {{"path", path}, {"reason", RepairFailureReason(file)}});
    case repair::RepairOutcome::kFailed:
      break;
  }
  return Fill(kRepairLineFailed, {{"path", path}, {"reason", RepairFailureReason(file)}});
}

std::string Crc32OnlyLine(const repair::RepairResult& result) {
  return Fill(kCliCrc32Only,
              {{"release", ReleaseShown(result.before.release.value_or(std::string()))},
               {"list", Shown(result.before.sha256_list_path)},
               {"reason", Sha256ListReason(result.before)}});
}

const char* CheckedById(repair::CheckedBy checked_by) {
  switch (checked_by) {
    case repair::CheckedBy::kNone:
      return "";
    case repair::CheckedBy::kCrc32:
      return "crc32";
    case repair::CheckedBy::kSha256:
      break;
  }
  return "sha256";
}

std::string RepairSummary(const repair::RepairResult& result, bool dry_run) {
  std::uint64_t counts[static_cast<int>(repair::RepairOutcome::kWouldFail) + 1] = {};
  for (const repair::FileRepair& file : result.files) ++counts[static_cast<int>(file.outcome)];
  const auto count = [&counts](repair::RepairOutcome outcome) {
    return std::to_string(counts[static_cast<int>(outcome)]);
  };
  return Fill(
      dry_run ? kRepairPlanSummary : kRepairSummary,
      {{"files", std::to_string(result.files.size())},
       {"repaired",
        count(dry_run ? repair::RepairOutcome::kWouldRepair : repair::RepairOutcome::kRepaired)},
       {"no_source", count(repair::RepairOutcome::kNoSource)},
       {"source_differs", count(repair::RepairOutcome::kSourceDiffers)},
       {"failed", std::to_string(counts[static_cast<int>(repair::RepairOutcome::kFailed)] +
                                 counts[static_cast<int>(repair::RepairOutcome::kWouldFail)])}});
}

const char* RepairOutcomeId(repair::RepairOutcome outcome) {
  switch (outcome) {
    case repair::RepairOutcome::kRepaired:
      return "repaired";
    case repair::RepairOutcome::kWouldRepair:
      return "would_repair";
    case repair::RepairOutcome::kNoSource:
      return "no_source";
    case repair::RepairOutcome::kSourceDiffers:
      return "source_differs";
    case repair::RepairOutcome::kWouldFail:
      return "would_fail";
    case repair::RepairOutcome::kFailed:
      break;
  }
  return "failed";
}

const char* RepairFailureId(repair::RepairFailure failure) {
  switch (failure) {
    case repair::RepairFailure::kNone:
      return "";
    case repair::RepairFailure::kNotAKey:
      return "not_a_key";
    case repair::RepairFailure::kLink:
      return "link";
    case repair::RepairFailure::kNotAFolder:
      return "not_a_folder";
    case repair::RepairFailure::kNotAFile:
      return "not_a_file";
    case repair::RepairFailure::kSourceUnreadable:
      return "source_unreadable";
    case repair::RepairFailure::kCannotCreateFolder:
      return "cannot_create_folder";
    case repair::RepairFailure::kBackupFailed:
      return "backup_failed";
    case repair::RepairFailure::kWriteFailed:
      return "write_failed";
    case repair::RepairFailure::kReadBackFailed:
      return "read_back_failed";
    case repair::RepairFailure::kInUse:
      return "in_use";
    case repair::RepairFailure::kNotInSha256List:
      return "not_in_sha256_list";
    case repair::RepairFailure::kReplaceFailed:
      break;
  }
  return "replace_failed";
}

const char* ProblemKindId(verify::ProblemKind kind) {
  switch (kind) {
    case verify::ProblemKind::kDiffering:
      return "differing";
    case verify::ProblemKind::kUnreadable:
      return "unreadable";
    case verify::ProblemKind::kUnlisted:
      return "unlisted";
    case verify::ProblemKind::kMissing:
      break;
  }
  return "missing";
}

const char* RefusalId(repair::Refusal reason) {
  switch (reason) {
    case repair::Refusal::kOutsideGame:
      return "outside_game";
    case repair::Refusal::kNotInManifest:
      return "not_in_manifest";
    case repair::Refusal::kDuplicate:
      return "duplicate";
    case repair::Refusal::kDiffersFromManifest:
      return "differs_from_manifest";
    case repair::Refusal::kNotInCatalogue:
      return "not_in_catalogue";
    case repair::Refusal::kDiffersFromList:
      return "differs_from_list";
    case repair::Refusal::kNotInSha256List:
      return "not_in_sha256_list";
    case repair::Refusal::kOverlapping:
      return "overlapping";
    case repair::Refusal::kDiffersFromCatalogue:
      break;
  }
  return "differs_from_catalogue";
}

}  // namespace texts
