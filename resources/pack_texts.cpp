// pack's words and ids.
#include "resources/pack_texts.h"

#include <algorithm>

#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

// Why the release's catalogue could not be used.
std::string CatalogueReason(const repair::PackWriteResult& result) {
  const catalogue::ReadResult& read = result.catalogue_read;
  if (result.catalogue_path.empty()) return kReasonNotAFileName;
  if (read.status == catalogue::ReadStatus::kDamaged) {
    return Fill(kReasonCatalogueDamaged, {{"offset", std::to_string(read.damaged_at)}});
  }
  if (read.ok()) return kReasonCatalogueEmpty;
  return Reason(read.error);
}

}  // namespace

std::string PackFileReason(const repair::PackedFile& file, const std::string& release,
                           const std::string& good) {
  switch (file.outcome) {
    case repair::PackFileOutcome::kNotInCatalogue:
      return Fill(kReasonPackNotInCatalogue, {{"release", Printable(release)}});
    case repair::PackFileOutcome::kNotAKey:
      return kReasonPackNotAKey;
    case repair::PackFileOutcome::kMissing:
      return Fill(kReasonPackMissing, {{"good", Printable(good)}});
    case repair::PackFileOutcome::kDiffers:
      return Fill(kReasonPackDiffers, {{"actual", checksum::CrcHex(file.actual)},
                                       {"expected", checksum::CrcHex(file.expected)}});
    case repair::PackFileOutcome::kDiffersSha256:
      return Fill(
          kReasonPackDiffersSha256,
          {{"actual", checksum::Sha256Hex(file.actual_sha256.value_or(checksum::Sha256Digest{}))},
           {"expected",
            checksum::Sha256Hex(file.expected_sha256.value_or(checksum::Sha256Digest{}))}});
    case repair::PackFileOutcome::kNotInSha256List:
      return Fill(kReasonPackNotInSha256List, {{"release", Printable(release)}});
    case repair::PackFileOutcome::kUnreadable:
    case repair::PackFileOutcome::kPacked:
      break;
  }
  return Reason(file.error);
}

std::string PackLine(const repair::PackedFile& file, const std::string& release,
                     const std::string& good) {
  const std::string path = Printable(platform::ToDisplay(file.key));
  if (file.outcome == repair::PackFileOutcome::kPacked) {
    return Fill(kPackLinePacked, {{"path", path}});
  }
  return Fill(kPackLineNotPacked,
              {{"path", path}, {"reason", PackFileReason(file, release, good)}});
}

std::string PackFailureReason(const repair::PackWriteResult& result, const std::string& release) {
  switch (result.status) {
    case repair::PackWriteStatus::kNothingToPack:
      return kReasonNothingToPack;
    case repair::PackWriteStatus::kGoodGameNotFolder:
      return kReasonGoodNotFolder;
    case repair::PackWriteStatus::kNoCatalogue:
      return Fill(kReasonNoPackCatalogue,
                  {{"release", Printable(release)}, {"reason", CatalogueReason(result)}});
    case repair::PackWriteStatus::kFilesNotGood: {
      const auto bad = std::count_if(result.files.begin(), result.files.end(),
                                     [](const repair::PackedFile& file) {
                                       return file.outcome != repair::PackFileOutcome::kPacked;
                                     });
      return Fill(kReasonFilesNotGood, {{"count", std::to_string(bad)}});
    }
    case repair::PackWriteStatus::kNoSha256List:
      return Fill(kReasonNoPackSha256List,
                  {{"release", Printable(release)},
                   {"list", Printable(platform::ToUserPath(result.sha256_list_path))},
                   {"reason", Sha256ListReadReason(result.sha256_list_read)}});
    case repair::PackWriteStatus::kWriteFailed:
    case repair::PackWriteStatus::kWritten:
      break;
  }
  return Reason(result.error);
}

const char* PackFileOutcomeId(repair::PackFileOutcome outcome) {
  switch (outcome) {
    case repair::PackFileOutcome::kPacked:
      return "packed";
    case repair::PackFileOutcome::kNotInCatalogue:
      return "not_in_catalogue";
    case repair::PackFileOutcome::kNotAKey:
      return "not_a_key";
    case repair::PackFileOutcome::kMissing:
      return "missing";
    case repair::PackFileOutcome::kUnreadable:
      return "unreadable";
    case repair::PackFileOutcome::kDiffersSha256:
      return "differs_sha256";
    case repair::PackFileOutcome::kNotInSha256List:
      return "not_in_sha256_list";
    case repair::PackFileOutcome::kDiffers:
      break;
  }
  return "differs";
}

namespace {

// Why the report itself (a file, standard input, or a bundle's entry) is no usable report.
std::string ReportReason(const repair::ReportReading& report) {
  switch (report.status) {
    case repair::ReportStatus::kUnreadable:
      return Reason(report.error);
    case repair::ReportStatus::kNoRelease:
      return kReasonReportWithoutRelease;
    case repair::ReportStatus::kTooLarge:
      return kReasonReportTooLarge;
    case repair::ReportStatus::kTooDeep:
      return kReasonReportTooDeep;
    case repair::ReportStatus::kTooLongToken:
      return kReasonReportTooLongToken;
    case repair::ReportStatus::kNoBundleReport:
      return kReasonBundleWithoutReport;
    case repair::ReportStatus::kSeveralBundleReports:
      return kReasonBundleSeveralReports;
    case repair::ReportStatus::kBundleReportTooLarge:
      return kReasonBundleReportTooLarge;
    case repair::ReportStatus::kRead:
    case repair::ReportStatus::kNotAReport:
      break;
  }
  return kReasonNotAReport;
}

}  // namespace

std::string ReportProblemReason(const repair::ReportReading& report) {
  std::string reason = ReportReason(report);
  // The archive itself could not be read, or its entry is missing, doubled or too large: said of
  // the bundle; what the entry's own bytes hold is said of verification.json.
  const bool of_entry = report.status == repair::ReportStatus::kNotAReport ||
                        report.status == repair::ReportStatus::kNoRelease ||
                        report.status == repair::ReportStatus::kTooDeep ||
                        report.status == repair::ReportStatus::kTooLongToken;
  if (!report.in_bundle || !of_entry) return reason;
  return Fill(kReasonInBundle, {{"reason", reason}});
}

}  // namespace texts
