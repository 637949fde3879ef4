// The words for checksumming's outcomes, from the text table.
#include "resources/checksum_texts.h"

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

std::string SkippedLine(const platform::NativePath& path, const std::string& reason) {
  return Fill(kCliSkipped, {{"path", Printable(platform::ToUserPath(path))}, {"reason", reason}});
}

}  // namespace

std::wstring FileCrcReport(const std::wstring& path, const checksum::FileCrc& file) {
  if (file.status != checksum::FileCrcStatus::kOk) return Fill(kFileCannotOpen, {{L"path", path}});
  const std::string crc = checksum::CrcHex(file.crc, checksum::HexLetters::kUpper);
  return Fill(kFileCrcResult, {{L"path", path}, {L"crc", Wide(crc.c_str())}});
}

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

}  // namespace texts
