// The words for a verification's outcomes, from the text table.
#include "resources/verify_texts.h"

#include <cerrno>
#include <cstdio>

#include "archive/byte_source.h"
#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/release.h"

namespace texts {
namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::size_t Count(const verify::VerifyReport& report, verify::ProblemKind kind) {
  std::size_t count = 0;
  for (const verify::Problem& problem : report.problems) count += problem.kind == kind;
  return count;
}

const wchar_t* KindText(verify::ProblemKind kind) {
  switch (kind) {
    case verify::ProblemKind::kMissing:
      return kMissingFile;
    case verify::ProblemKind::kDiffering:
      return kDifferingFile;
    case verify::ProblemKind::kUnreadable:
      return kUnreadableFile;
    case verify::ProblemKind::kUnlisted:
      return kUnlistedFile;
  }
  return kMissingFile;
}

std::string ReleaseOrNone(const verify::Verification& verification) {
  const std::string release = verification.release.value_or("");
  if (release.empty()) return kNoRelease;
  return ReleaseShown(release);
}

std::string DamagedReason(std::uint64_t offset) {
  return Fill(kReasonCatalogueDamaged, {{"offset", Number(offset)}});
}

// The words for a catalogue problem's id, read being how reading the catalogue went.
std::string ReasonForProblem(const std::string& id, const catalogue::ReadResult& read) {
  if (id == kProblemIdMissing) return kReasonCatalogueMissing;
  if (id == kProblemIdDirectory) return kReasonCatalogueDirectory;
  if (id == kProblemIdDamaged) return DamagedReason(read.damaged_at);
  if (id == kProblemIdEmptyRelease) return kReasonEmptyRelease;
  if (id == kProblemIdNotAFileName) return kReasonNotAFileName;
  if (id == kProblemIdEmpty) return kReasonCatalogueEmpty;
  return Fill(kReasonCatalogueUnreadable, {{"reason", Reason(read.error)}});
}

// The words for CatalogueProblemId's reason.
std::string CatalogueReason(const verify::Verification& verification) {
  if (verification.catalogue_problem == verify::CatalogueProblem::kLacksListedKeys) {
    return CatalogueLacksReason(verification);
  }
  return ReasonForProblem(CatalogueProblemId(verification), verification.catalogue_read);
}

// The id of a catalogue file that could not be read whole.
std::string ReadProblemId(const catalogue::ReadResult& read) {
  if (read.status == catalogue::ReadStatus::kDamaged) return kProblemIdDamaged;
  if (read.status != catalogue::ReadStatus::kCannotOpen) return kProblemIdUnreadable;
  if (read.error.code() == ENOENT) return kProblemIdMissing;
  if (read.error.code() == EISDIR) return kProblemIdDirectory;
  return kProblemIdUnreadable;
}

// Folders as the user reads them, in order.
std::string FolderList(const std::vector<platform::NativePath>& folders) {
  std::string list;
  for (const platform::NativePath& folder : folders) {
    if (!list.empty()) list += kCliFolderSeparator;
    list += Printable(platform::ToUserPath(folder));
  }
  return list;
}

}  // namespace

const wchar_t* VerifyStatusText(verify::VerifyStatus status) {
  switch (status) {
    case verify::VerifyStatus::kWrongDirectory:
      return kWrongDirectory;
    case verify::VerifyStatus::kUnknownAssembly:
      return kDataAbnormal;
    case verify::VerifyStatus::kNoCatalogue:
      return kNeedNewerTool;
    case verify::VerifyStatus::kEmptyCatalogue:
      return kEmptyCatalogue;
    case verify::VerifyStatus::kNoSha256List:
      return kNoSha256List;
    case verify::VerifyStatus::kChecked:
      break;
  }
  return nullptr;
}

const wchar_t* WindowVerifyText(verify::VerifyStatus status) {
  if (status == verify::VerifyStatus::kEmptyCatalogue) return nullptr;
  return VerifyStatusText(status);
}

std::wstring ProblemReport(const verify::Problem& problem) {
  const bool missing = problem.kind == verify::ProblemKind::kMissing ||
                       (problem.kind == verify::ProblemKind::kUnreadable && !problem.opened);
  const std::wstring path = Wide(platform::ToDisplay(problem.path));
  return Fill(kProblemReport, {{L"abnormal", kDataAbnormal},
                               {L"kind", missing ? kMissingFile : kDifferingFile},
                               {L"path", path}});
}

std::string ProblemLine(const verify::Problem& problem) {
  const std::string kind = Utf8(KindText(problem.kind));
  const std::string path = Printable(platform::ToDisplay(problem.path));
  switch (problem.kind) {
    case verify::ProblemKind::kDiffering:
      if (problem.sha256_checked && problem.expected == problem.actual) {
        return Sha256DifferingLine(problem);
      }
      return Fill(kLineDiffering, {{"kind", kind},
                                   {"path", path},
                                   {"expected", checksum::CrcHex(problem.expected)},
                                   {"actual", checksum::CrcHex(problem.actual)}});
    case verify::ProblemKind::kUnreadable:
      return Fill(kLineUnreadable,
                  {{"kind", kind}, {"path", path}, {"reason", Reason(problem.error)}});
    case verify::ProblemKind::kUnlisted:
      return Fill(kLineUnlisted, {{"kind", kind}, {"path", path}});
    case verify::ProblemKind::kMissing:
      break;
  }
  return Fill(kLineMissing, {{"kind", kind}, {"path", path}});
}

std::string CatalogueLookupLine(const verify::Verification& verification) {
  if (verification.catalogue_path.empty()) {
    return Fill(kCliNoReleaseLookup, {{"release", ReleaseOrNone(verification)},
                                      {"reason", CatalogueReason(verification)}});
  }
  std::string line = Fill(kCliCatalogueLookup,
                          {{"release", ReleaseOrNone(verification)},
                           {"path", Printable(platform::ToUserPath(verification.catalogue_path))},
                           {"reason", CatalogueReason(verification)}});
  if (!verification.catalogue_folders_searched.empty()) {
    line += Fill(kCliCataloguesSearched,
                 {{"folders", FolderList(verification.catalogue_folders_searched)}});
  }
  return line;
}

std::string CatalogueProblemId(const verify::Verification& verification) {
  const catalogue::ReadResult& read = verification.catalogue_read;
  switch (verification.catalogue_problem) {
    case verify::CatalogueProblem::kNone:
      return "";
    case verify::CatalogueProblem::kNotRead:
      return ReadProblemId(read);
    case verify::CatalogueProblem::kLacksListedKeys:
      return kProblemIdDamaged;
    case verify::CatalogueProblem::kEmptyRelease:
      return kProblemIdEmptyRelease;
    case verify::CatalogueProblem::kNotAFileName:
      break;
  }
  return kProblemIdNotAFileName;
}

std::string CatalogueReadLine(const std::string& name, const catalogue::ReadResult& read) {
  if (read.status != catalogue::ReadStatus::kDamaged) return ErrorLine(name, read.error);
  return Fill(kCliError,
              {{"subject", Printable(name)}, {"reason", DamagedReason(read.damaged_at)}});
}

std::string MarkerNotWrittenLine(const std::string& marker,
                                 const verify::Verification& verification) {
  return Fill(kCliMarkerNotWritten, {{"marker", Printable(marker)},
                                     {"reason", Reason(verification.marker_error)},
                                     {"release", ReleaseOrNone(verification)}});
}

std::string VerifySummary(const verify::Verification& verification, double seconds) {
  const verify::VerifyReport& report = verification.report;
  const std::string release = verify::ReleaseUtf8(verification.release.value_or(""));
  std::string line = Fill(
      kVerifySummary, {{"release", release},
                       {"files", Number(report.files)},
                       {"bytes", HumanBytes(report.bytes)},
                       {"seconds", Fixed2(seconds)},
                       {"missing", Number(Count(report, verify::ProblemKind::kMissing))},
                       {"differing", Number(Count(report, verify::ProblemKind::kDiffering))},
                       {"unreadable", Number(Count(report, verify::ProblemKind::kUnreadable))}});
  if (!verification.unlisted.empty()) {
    line += Fill(kVerifySummaryUnlisted, {{"unlisted", Number(verification.unlisted.size())}});
  }
  return line;
}

std::string IdentifyReleaseLine(const verify::ReleaseScore& score) {
  return Fill(kIdentifyRelease, {{"release", ReleaseShown(score.release)},
                                 {"files", Number(score.files)},
                                 {"matching", Number(score.matching)},
                                 {"differing", Number(score.differing)},
                                 {"missing", Number(score.missing)},
                                 {"unreadable", Number(score.unreadable)}});
}

std::string IdentifyClosestLine(const verify::Identification& identification) {
  if (identification.closest.empty()) return kIdentifyNoneClose;
  std::string releases;
  for (std::size_t index : identification.closest) {
    if (!releases.empty()) releases += kIdentifyReleaseSeparator;
    releases += Printable(verify::ReleaseUtf8(identification.releases[index].release));
  }
  std::string line = Fill(kIdentifyClosest, {{"releases", releases}});
  if (identification.closest.size() > 1) line += kIdentifyTie;
  if (identification.exact()) line += kIdentifyExact;
  return line;
}

std::string IdentifySummary(const verify::Identification& identification, double seconds) {
  return Fill(kIdentifySummary, {{"files", Number(identification.files)},
                                 {"bytes", HumanBytes(identification.bytes)},
                                 {"seconds", Fixed2(seconds)}});
}

std::string IdentifyErrorText(const verify::Identification& identification) {
  switch (identification.status) {
    case verify::IdentifyStatus::kScored:
      return "";
    case verify::IdentifyStatus::kCannotListGame:
      return Fill(
          kIdentifyCannotList,
          {{"path", Printable(platform::ToUserPath(identification.game_error.path()))},
           {"reason", Fill(kReasonCannotList, {{"reason", Reason(identification.game_error)}})}});
    case verify::IdentifyStatus::kNoCatalogue:
      break;
  }
  std::string text =
      Fill(kIdentifyNoCatalogue,
           {{"folder", Printable(platform::ToUserPath(identification.catalogue_folder))}});
  if (!identification.catalogue_folders_searched.empty()) {
    text += Fill(kCliCataloguesSearched,
                 {{"folders", FolderList(identification.catalogue_folders_searched)}});
  }
  return text;
}

std::string SkippedCatalogueProblemId(const verify::SkippedCatalogue& skipped) {
  return skipped.empty ? kProblemIdEmpty : ReadProblemId(skipped.read);
}

std::string SkippedCatalogueLine(const verify::SkippedCatalogue& skipped) {
  return Fill(kCliCatalogueLookup,
              {{"release", ReleaseShown(skipped.release)},
               {"path", Printable(platform::ToUserPath(skipped.catalogue_path))},
               {"reason", ReasonForProblem(SkippedCatalogueProblemId(skipped), skipped.read)}}) +
         kCliCatalogueSkipped;
}

}  // namespace texts
