// The mapping from the core's outcomes to the words of the text table.
#include "resources/outcome_texts.h"

#include <cerrno>
#include <cstdio>

#include "diagnose/byte_source.h"
#include "platform/path_text.h"
#include "resources/remote_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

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

}  // namespace

const wchar_t* FindingText(diagnose::Finding finding) {
  switch (finding) {
    case diagnose::Finding::kXp:
      return kAdviceXp;
    case diagnose::Finding::kWin32:
      return kAdvice32Bit;
    case diagnose::Finding::kPatch:
      return kAdvicePatch;
    case diagnose::Finding::kVideo:
      return kAdviceVideo;
    case diagnose::Finding::kIntegratedGpu:
      return kAdviceGraphics;
    case diagnose::Finding::kOutOfMemory:
      return kAdviceOutOfMemory;
    case diagnose::Finding::kImpossibleAllocation:
      return kAdviceImpossibleAllocation;
    case diagnose::Finding::kDeviceRemoved:
      return kAdviceDeviceRemoved;
    case diagnose::Finding::kMissingDataFolder:
      return kAdviceMissingDataFolder;
    case diagnose::Finding::kMissingPlugin:
      return kAdviceMissingPlugin;
    case diagnose::Finding::kPluginFailedGameRan:
      return kAdvicePluginFailedGameRan;
    case diagnose::Finding::kMissingScript:
      return kAdviceMissingScript;
    case diagnose::Finding::kExceptionStorm:
      return kAdviceExceptionStorm;
    case diagnose::Finding::kCrash:
      break;
  }
  return kAdviceCrash;
}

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

const wchar_t* CatalogueWriteText(catalogue::WriteStatus status) {
  switch (status) {
    case catalogue::WriteStatus::kOk:
      return nullptr;
    case catalogue::WriteStatus::kCannotCreate:
      return kCatalogueNotCreated;
    case catalogue::WriteStatus::kWriteFailed:
    case catalogue::WriteStatus::kReplaceFailed:
      break;
  }
  return kCatalogueWriteFailed;
}

namespace {

// The causes the log sources give beside the system's error numbers; nullptr for those.
const char* LogSourceReason(platform::ErrorCode error) {
  switch (error) {
    case diagnose::kTruncatedData:
      return kReasonTruncatedData;
    case diagnose::kDamagedData:
      return kReasonDamagedData;
    case diagnose::kDamagedArchive:
      return kReasonDamagedArchive;
    case diagnose::kEncryptedEntry:
      return kReasonEncryptedEntry;
    case diagnose::kUnsupportedMethod:
      return kReasonUnsupportedMethod;
    case diagnose::kArchiveNotSeekable:
      return kReasonArchiveNotSeekable;
    case diagnose::kNestedArchive:
      return kReasonNestedArchive;
    case diagnose::kNoLogInArchive:
      return kReasonNoLogInArchive;
    case diagnose::kNoLogInFolder:
      return kReasonNoLogInFolder;
    case diagnose::kInflationLimit:
      return kReasonInflationLimit;
    case diagnose::kOverlappingEntry:
      return kReasonOverlappingEntry;
    default:
      return nullptr;
  }
}

}  // namespace

std::string Reason(const platform::Error& error) {
  const char* log_source_reason = LogSourceReason(error.code());
  if (log_source_reason != nullptr) return log_source_reason;
  const char* remote_reason = RemoteErrorReason(error.code());
  return remote_reason != nullptr ? remote_reason : platform::ErrorText(error.code());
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

std::wstring FileCrcReport(const std::wstring& path, const checksum::FileCrc& file) {
  if (file.status != checksum::FileCrcStatus::kOk) return Fill(kFileCannotOpen, {{L"path", path}});
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(file.crc));
  return Fill(kFileCrcResult, {{L"path", path}, {L"crc", Wide(crc)}});
}

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 character at name[i] (a byte of 0x80 or more), or 0 when the bytes
// there are not one: a stray or cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
std::size_t Utf8Length(std::string_view name, std::size_t i) {
  const auto lead = static_cast<unsigned char>(name[i]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > name.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(name[i + k])) return 0;
  }
  const auto second = static_cast<unsigned char>(name[i + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

void AppendOctal(unsigned char byte, std::string* out) {
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  *out += octal;
}

}  // namespace

std::string Printable(std::string_view name) {
  const std::string escaped = ControlsEscaped(name);
  std::string out;
  for (std::size_t i = 0; i < escaped.size();) {
    const std::size_t length =
        static_cast<unsigned char>(escaped[i]) < 0x80 ? 1 : Utf8Length(escaped, i);
    if (length == 0) {
      AppendOctal(static_cast<unsigned char>(escaped[i]), &out);
      ++i;
      continue;
    }
    out.append(escaped, i, length);
    i += length;
  }
  return out;
}

std::string ControlsEscaped(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // U+0080..U+009F, the C1 controls (a terminal takes U+009B as the start of a sequence).
    const bool c1 = byte == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (byte >= 0x20 && byte != 0x7F && !c1) {
      out += name[i];
      continue;
    }
    static const char kLetters[] = "abtnvfr";  // \a = 7 ... \r = 13
    if (byte >= 7 && byte <= 13) {
      out += '\\';
      out += kLetters[byte - 7];
      continue;
    }
    const std::size_t count = c1 ? 2 : 1;
    for (std::size_t k = 0; k < count; ++k)
      AppendOctal(static_cast<unsigned char>(name[i + k]), &out);
    i += count - 1;
  }
  return out;
}

std::string NotExportedLine(const std::string& game, const platform::Error& error,
                            const std::string& output) {
  return Fill(
      kCliNotExported,
      {{"game", Printable(game)}, {"reason", Reason(error)}, {"output", Printable(output)}});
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
                                   {"expected", Hex(problem.expected)},
                                   {"actual", Hex(problem.actual)}});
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

namespace {

std::string ReleaseShown(const verify::Verification& verification) {
  const std::string release = verification.release.value_or("");
  if (release.empty()) return kNoRelease;
  return Printable(platform::ToDisplay(platform::FromLatin1(release)));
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

std::string CatalogueLookupLine(const verify::Verification& verification) {
  if (verification.catalogue_path.empty()) {
    return Fill(kCliNoReleaseLookup, {{"release", ReleaseShown(verification)},
                                      {"reason", CatalogueReason(verification)}});
  }
  std::string line = Fill(kCliCatalogueLookup,
                          {{"release", ReleaseShown(verification)},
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
                                     {"release", ReleaseShown(verification)}});
}

std::string VerifySummary(const verify::Verification& verification, double seconds) {
  const verify::VerifyReport& report = verification.report;
  const std::string release =
      platform::ToDisplay(platform::FromLatin1(verification.release.value_or("")));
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
  return Fill(kIdentifyRelease,
              {{"release", Printable(platform::ToDisplay(platform::FromLatin1(score.release)))},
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
    releases += Printable(
        platform::ToDisplay(platform::FromLatin1(identification.releases[index].release)));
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
              {{"release", Printable(platform::ToDisplay(platform::FromLatin1(skipped.release)))},
               {"path", Printable(platform::ToUserPath(skipped.catalogue_path))},
               {"reason", ReasonForProblem(SkippedCatalogueProblemId(skipped), skipped.read)}}) +
         kCliCatalogueSkipped;
}

std::string ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                          double seconds, std::uint64_t skipped) {
  std::string line = Fill(kExportSummary, {{"output", Printable(output)},
                                           {"files", Number(files)},
                                           {"bytes", HumanBytes(bytes)},
                                           {"seconds", Fixed2(seconds)}});
  if (skipped > 0) line += Fill(kExportSummarySkipped, {{"skipped", Number(skipped)}});
  return line;
}

namespace {

std::string SkippedLine(const platform::NativePath& path, const std::string& reason) {
  return Fill(kCliSkipped, {{"path", Printable(platform::ToUserPath(path))}, {"reason", reason}});
}

}  // namespace

std::string SkippedFileLine(const checksum::FileCrc& file) {
  const std::string why = file.status == checksum::FileCrcStatus::kNoMemory
                              ? std::string(kReasonOutOfMemory)
                              : Reason(file.error);
  return SkippedLine(file.error.path(), why);
}

std::string SkippedNameLine(const platform::NativePath& full_path) {
  return SkippedLine(full_path, kReasonBadName);
}

std::string SkippedDirectoryLine(const platform::Error& error) {
  return SkippedLine(error.path(), Fill(kReasonCannotList, {{"reason", Reason(error)}}));
}

std::string WriteFailureLine(const std::string& output, const catalogue::WriteResult& result) {
  return Fill(kCliWriteFailed, {{"output", Printable(output)},
                                {"message", Utf8(CatalogueWriteText(result.status))},
                                {"reason", Reason(result.error)}});
}

std::string FileCrcFailureLine(const std::string& name, const checksum::FileCrc& file) {
  const std::string why = file.status == checksum::FileCrcStatus::kNoMemory
                              ? std::string(kReasonOutOfMemory)
                              : Reason(file.error);
  return Fill(kCliError, {{"subject", Printable(name)}, {"reason", why}});
}

std::string CheckLine(const std::string& report_name, const checksum::EntryCheck& check) {
  // Line breaks are already escaped as coreutils does; other controls must not reach a terminal.
  const std::string name = Printable(report_name);
  switch (check.status) {
    case checksum::CheckStatus::kMatch:
      return Fill(kCheckOk, {{"name", name}});
    case checksum::CheckStatus::kMismatch:
      return Fill(kCheckFailed, {{"name", name}});
    case checksum::CheckStatus::kCannotRead:
    case checksum::CheckStatus::kOutsideRoot:
    case checksum::CheckStatus::kNoMemory:
      break;
  }
  return Fill(kCheckCannotRead, {{"name", name}});
}

std::string CheckReasonLine(const std::string& name, const checksum::EntryCheck& check) {
  switch (check.status) {
    case checksum::CheckStatus::kMatch:
    case checksum::CheckStatus::kMismatch:
      return {};
    case checksum::CheckStatus::kCannotRead:
      return ErrorLine(name, check.error);
    case checksum::CheckStatus::kOutsideRoot:
      return Fill(kCliError, {{"subject", name}, {"reason", kReasonOutsideRoot}});
    case checksum::CheckStatus::kNoMemory:
      break;
  }
  return Fill(kCliError, {{"subject", name}, {"reason", kReasonOutOfMemory}});
}

std::vector<std::string> CheckWarnings(const checksum::ListCheck& check) {
  std::vector<std::string> lines;
  const auto add = [&lines](const char* const(&patterns)[2], std::uint64_t count) {
    if (count > 0) lines.push_back(Fill(patterns[count == 1 ? 0 : 1], {{"count", Number(count)}}));
  };
  add(kCheckWarnBadLines, check.bad_lines);
  add(kCheckWarnUnread, check.unreadable);
  add(kCheckWarnMismatch, check.mismatched);
  return lines;
}

std::string NoEntriesLine(const std::string& list) {
  return Fill(kCheckNoEntries, {{"list", Printable(list)}});
}

std::string CheckBadLineWarning(const std::string& list, std::uint64_t line_number) {
  return Fill(kCheckBadLine, {{"list", Printable(list)}, {"line", std::to_string(line_number)}});
}

std::string NoFileVerifiedLine(const std::string& list) {
  return Fill(kCheckNoFileVerified, {{"list", Printable(list)}});
}

std::string SfvHeaderLine() { return Fill(kSfvHeader, {{"version", TAVRIN_VERSION}}); }

std::string NotSfvNameLine(const std::string& name) {
  return Fill(kCliError, {{"subject", Printable(name)}, {"reason", kReasonNotSfvName}});
}

std::string ErrorLine(const std::string& subject, const platform::Error& error) {
  return Fill(kCliError, {{"subject", Printable(subject)}, {"reason", Reason(error)}});
}

std::string ErrorLine(const platform::Error& error) {
  return ErrorLine(platform::ToUserPath(error.path()), error);
}

std::string PlayerTextLine(const std::string& subject, const wchar_t* text) {
  return Fill(kCliError, {{"subject", Printable(subject)}, {"reason", Utf8(text)}});
}

std::string FailureLine(const std::string& reason) {
  return Fill(kCliFailure, {{"reason", reason}});
}

const char* VendorText(diagnose::GpuVendor vendor) {
  switch (vendor) {
    case diagnose::GpuVendor::kIntel:
      return kAnalyseVendorIntel;
    case diagnose::GpuVendor::kNvidia:
      return kAnalyseVendorNvidia;
    case diagnose::GpuVendor::kAmd:
      return kAnalyseVendorAmd;
    case diagnose::GpuVendor::kOther:
      break;
  }
  return kAnalyseVendorOther;
}

std::string AnalyseGpuLine(const diagnose::SystemFacts& facts) {
  const char* vendor = facts.gpu_vendor ? VendorText(*facts.gpu_vendor) : kAnalyseUnknown;
  const char* kind = !facts.integrated_gpu   ? kAnalyseUnknown
                     : *facts.integrated_gpu ? kAnalyseIntegrated
                                             : kAnalyseDiscrete;
  // The log's own words: escaped, so that a log cannot drive the terminal.
  return Fill(kAnalyseGpu, {{"gpu", Printable(facts.gpu.value_or(kAnalyseUnknown))},
                            {"vendor", vendor},
                            {"kind", kind}});
}

std::string AnalyseSystemLine(const diagnose::SystemFacts& facts) {
  const std::string bits =
      facts.bits ? Fill(kAnalyseBits, {{"bits", Number(static_cast<std::uint64_t>(*facts.bits))}})
                 : std::string(kAnalyseUnknown);
  // A fact the log gave empty reads as unknown, never as a blank between the commas.
  const auto shown = [](const std::optional<std::string>& fact) {
    return Printable(fact && !fact->empty() ? *fact : std::string(kAnalyseUnknown));
  };
  return Fill(kAnalyseSystem,
              {{"os", shown(facts.os)}, {"bits", bits}, {"engine", shown(facts.engine)}});
}

std::string AnalyseFindingLine(const diagnose::FindingReport& finding) {
  return Fill(kAnalyseFinding, {{"id", finding.rule->id},
                                {"count", Number(finding.count)},
                                {"line", Number(finding.line)},
                                {"text", Utf8(FindingText(finding.rule->finding))}});
}

std::string AnalyseCrashLine(std::uint64_t line) {
  return Fill(kAnalyseCrash, {{"line", Number(line)}});
}

std::string ProgressText(const Progress& progress) {
  const double rate =
      progress.seconds > 0 ? static_cast<double>(progress.bytes) / progress.seconds : 0;
  std::string files = Number(progress.files);
  if (progress.total_files > 0) files += "/" + Number(progress.total_files);
  std::string bytes = HumanBytes(progress.bytes);
  if (progress.total_bytes > 0) bytes += "/" + HumanBytes(progress.total_bytes);
  std::string line = Fill(
      kProgressCounts,
      {{"files", files}, {"bytes", bytes}, {"rate", HumanBytes(static_cast<std::uint64_t>(rate))}});
  if (progress.total_bytes > 0 && rate > 0 && progress.bytes <= progress.total_bytes) {
    const auto left =
        static_cast<long>(static_cast<double>(progress.total_bytes - progress.bytes) / rate);
    line += Fill(kProgressLeft, {{"seconds", std::to_string(left)}});
  }
  return line;
}

std::string HumanBytes(std::uint64_t bytes) {
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kByteUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kByteUnits[unit]);
  return text;
}

std::string Hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

}  // namespace texts
