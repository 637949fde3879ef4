// The assistant's report of a check, from the core's outcome, in the player's words.
#include "resources/assistant_texts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"
#include "resources/verify_texts.h"
#include "verify/release.h"
#include "verify/release_doubt.h"

namespace texts {

namespace {

std::wstring Number(std::uint64_t value) { return std::to_wstring(value); }

std::wstring PathShown(const platform::NativePath& path) {
  return Wide(platform::ToUserPath(path));
}

const wchar_t* KindText(const verify::Problem& problem) {
  switch (problem.kind) {
    case verify::ProblemKind::kMissing:
      return kMissingFile;
    case verify::ProblemKind::kDiffering:
      return kDifferingFile;
    case verify::ProblemKind::kUnreadable:
      break;
    case verify::ProblemKind::kUnlisted:
      return kUnlistedFile;
  }
  return kUnreadableFile;
}

// Why the release's catalogue could not be used, as a short phrase.
const wchar_t* CatalogueReasonText(const verify::Verification& verification) {
  switch (verification.catalogue_problem) {
    case verify::CatalogueProblem::kEmptyRelease:
      return kAssistantEmptyRelease;
    case verify::CatalogueProblem::kNotAFileName:
      return kAssistantNotAFileName;
    case verify::CatalogueProblem::kLacksListedKeys:
      return kAssistantCatalogueDamaged;
    case verify::CatalogueProblem::kNotRead:
    case verify::CatalogueProblem::kNone:
      break;
  }
  const catalogue::ReadResult& read = verification.catalogue_read;
  if (read.status == catalogue::ReadStatus::kDamaged) return kAssistantCatalogueDamaged;
  if (read.status == catalogue::ReadStatus::kCannotOpen && read.error.code() == ENOENT) {
    return kAssistantCatalogueMissing;
  }
  if (read.status == catalogue::ReadStatus::kCannotOpen && read.error.code() == EISDIR) {
    return kAssistantCatalogueDirectory;
  }
  return kAssistantCatalogueUnreadable;
}

std::wstring FolderList(const std::vector<platform::NativePath>& folders) {
  std::wstring list;
  for (const platform::NativePath& folder : folders) {
    if (!list.empty()) list += L"、";
    list += PathShown(folder);
  }
  return list;
}

std::wstring NoCatalogueSentence(const verify::Verification& verification) {
  if (verification.catalogue_path.empty()) {
    return Fill(kAssistantNoCatalogueSearched,
                {{L"advice", kNeedNewerTool},
                 {L"reason", CatalogueReasonText(verification)},
                 {L"folders", FolderList(verification.catalogue_folders_searched)}});
  }
  return Fill(kAssistantNoCatalogueFor,
              {{L"advice", kNeedNewerTool},
               {L"release", ReleaseText(verification.release.value_or(""))},
               {L"reason", CatalogueReasonText(verification)},
               {L"path", PathShown(verification.catalogue_path)}});
}

std::wstring Verdict(const verify::Verification& verification, CheckEnd end) {
  const verify::VerifyReport& report = verification.report;
  if (end == CheckEnd::kCancelled) {
    return Fill(kAssistantCancelled,
                {{L"files", Number(report.files)}, {L"count", Number(report.problems.size())}});
  }
  if (report.problems.empty()) return Fill(kAssistantAllGood, {{L"files", Number(report.files)}});
  return Fill(kAssistantProblemsFound,
              {{L"files", Number(report.files)}, {L"count", Number(report.problems.size())}});
}

std::wstring Duration(double seconds) {
  const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
  if (whole < 60) return Fill(kAssistantSeconds, {{L"seconds", Number(whole)}});
  return Fill(kAssistantMinutes,
              {{L"minutes", Number(whole / 60)}, {L"seconds", Number(whole % 60)}});
}

// The closest release (or the tied ones) and how many of its files match.
std::wstring ClosestLine(const verify::Identification& identification) {
  const verify::ReleaseScore& first = identification.releases[identification.closest.front()];
  if (identification.closest.size() > 1) {
    std::wstring names;
    for (std::size_t index : identification.closest) {
      if (!names.empty()) names += L"、";
      names += ReleaseText(identification.releases[index].release);
    }
    return Fill(kAssistantClosestTie,
                {{L"releases", names}, {L"matching", Number(first.matching)}});
  }
  if (first.exact()) {
    return Fill(kAssistantExactRelease,
                {{L"release", ReleaseText(first.release)}, {L"files", Number(first.files)}});
  }
  return Fill(kAssistantClosest, {{L"release", ReleaseText(first.release)},
                                  {L"matching", Number(first.matching)},
                                  {L"files", Number(first.files)}});
}

}  // namespace

std::vector<std::wstring> AssistantIdentificationLines(
    const verify::Verification& verification, const verify::Identification& identification) {
  if (identification.stopped) return {kAssistantIdentifyCancelled};
  if (identification.status != verify::IdentifyStatus::kScored) return {};
  if (identification.closest.empty()) return {kAssistantNoReleaseClose};
  std::vector<std::wstring> lines = {ClosestLine(identification)};
  if (verify::ClosestIsAnotherRelease(identification, verification.release)) {
    const verify::ReleaseScore& first = identification.releases[identification.closest.front()];
    lines.push_back(Fill(identification.exact() ? kAssistantMarkerWrong : kAssistantMarkerDiffers,
                         {{L"release", ReleaseText(first.release)},
                          {L"marker", ReleaseText(*verification.release)},
                          {L"path", PathShown(verification.marker_path)}}));
  }
  return lines;
}

std::wstring AssistantProblemLine(const verify::Problem& problem) {
  const std::wstring path = Wide(platform::ToDisplay(problem.path));
  if (problem.kind != verify::ProblemKind::kUnreadable) {
    return Fill(kAssistantProblemLine, {{L"kind", KindText(problem)}, {L"path", path}});
  }
  return Fill(
      kAssistantUnreadableLine,
      {{L"kind", KindText(problem)}, {L"path", path}, {L"reason", Wide(Reason(problem.error))}});
}

std::wstring AssistantRefusal(const verify::Verification& verification) {
  if (verification.status == verify::VerifyStatus::kChecked) return {};
  const std::wstring reason = verification.status == verify::VerifyStatus::kNoCatalogue
                                  ? NoCatalogueSentence(verification)
                                  : std::wstring(VerifyStatusText(verification.status));
  return Fill(kAssistantRefused, {{L"reason", reason}});
}

std::vector<std::wstring> AssistantReport(const verify::Verification& verification, CheckEnd end,
                                          const verify::Identification* identification) {
  std::vector<std::wstring> lines;
  if (verification.status != verify::VerifyStatus::kChecked) {
    lines.push_back(AssistantRefusal(verification));
  } else {
    lines.push_back(Verdict(verification, end));
  }
  if (identification != nullptr) {
    for (std::wstring& line : AssistantIdentificationLines(verification, *identification)) {
      lines.push_back(std::move(line));
    }
  }
  if (verification.status != verify::VerifyStatus::kChecked) return lines;
  for (const verify::Problem& problem : verification.report.problems) {
    lines.push_back(AssistantProblemLine(problem));
  }
  if (verification.release) {
    lines.push_back(Fill(kAssistantRelease, {{L"release", ReleaseText(*verification.release)}}));
  }
  lines.push_back(Fill(kAssistantCatalogue, {{L"path", PathShown(verification.catalogue_path)}}));
  return lines;
}

std::wstring AssistantProgressText(const AssistantProgress& progress) {
  return AssistantProgressText(
      progress, progress.identifying ? kAssistantIdentifyProgress : kAssistantProgress);
}

std::wstring AssistantProgressText(const AssistantProgress& progress, const wchar_t* pattern) {
  const std::uint64_t done = progress.total_bytes > 0 ? progress.bytes : progress.files;
  const std::uint64_t total =
      progress.total_bytes > 0 ? progress.total_bytes : progress.total_files;
  const std::uint64_t percent = total > 0 ? std::min<std::uint64_t>(100, done * 100 / total) : 0;
  std::wstring text = Fill(pattern, {{L"files", Number(progress.files)},
                                     {L"total", Number(progress.total_files)},
                                     {L"bytes", Wide(HumanBytes(progress.bytes))},
                                     {L"total_bytes", Wide(HumanBytes(progress.total_bytes))},
                                     {L"percent", Number(percent)}});
  if (progress.bytes_per_second >= 0) {
    const auto rate = static_cast<std::uint64_t>(progress.bytes_per_second);
    text += Fill(kAssistantRate, {{L"rate", Wide(HumanBytes(rate))}});
  }
  if (progress.seconds_left >= 0)
    text += Fill(kAssistantTimeLeft, {{L"time", Duration(progress.seconds_left)}});
  return text;
}

std::wstring ReleaseText(const std::string& release) { return Wide(verify::ReleaseUtf8(release)); }

}  // namespace texts
