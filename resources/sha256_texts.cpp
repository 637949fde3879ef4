// The SHA-256 list's outcomes in words.
#include "resources/sha256_texts.h"

#include <cstdio>

#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

constexpr const char* kListLine =
    "tavrin-doctor-cli: release {release}: SHA-256 list {path}: {reason}";
constexpr const char* kListMissing = "missing";
constexpr const char* kListUnreadable = "unreadable ({reason})";
constexpr const char* kListTooLarge = "too large (over {bytes} bytes): not read";
constexpr const char* kListTooManyEntries = "more than {entries} lines: not read";
constexpr const char* kListLineTooLong = "line {line} is longer than {bytes} bytes: not read";
constexpr const char* kListMalformed =
    "line {line} is no SHA-256 line (64 hex digits, two spaces, a name relative to the game "
    "folder): not read";
constexpr const char* kListRepeated = "names {name} twice: not read";
constexpr const char* kListEmpty = "holds no line";
constexpr const char* kListLacks =
    "lacks {count} files the catalogue names (first: {key}): it is not this catalogue's list";
constexpr const char* kCatalogueLacks =
    "damaged: it lacks {count} files its SHA-256 list {list} names (first: {key}; a cut or "
    "corrupted file)";
constexpr const char* kSha256Differing = "{kind} {path} {crc} {crc} (SHA-256 {expected} {actual})";

constexpr const char* kChangedWhileExported =
    "tavrin-doctor-cli: skipped {path}: changed while it was exported (its CRC-32 is no longer "
    "the catalogue's)";
constexpr const char* kExportSha256Summary =
    "{output}: {files} 个文件的 SHA-256，{bytes}，{seconds} 秒";
constexpr const char* kExportSha256Skipped = "，跳过 {skipped} 个";

std::string Shown(const std::u16string& key) { return Printable(platform::ToDisplay(key)); }

}  // namespace

std::string Sha256ListProblemId(const verify::Verification& verification) {
  switch (verification.sha256_list_read.status) {
    case catalogue::ListStatus::kOk:
      return verification.list_lacks > 0 ? "lacks_catalogue_files" : "";
    case catalogue::ListStatus::kMissing:
      return "missing";
    case catalogue::ListStatus::kUnreadable:
      return "unreadable";
    case catalogue::ListStatus::kTooLarge:
      return "too_large";
    case catalogue::ListStatus::kTooManyEntries:
      return "too_many_entries";
    case catalogue::ListStatus::kLineTooLong:
      return "line_too_long";
    case catalogue::ListStatus::kMalformed:
      return "malformed";
    case catalogue::ListStatus::kRepeatedKey:
      return "repeated_name";
    case catalogue::ListStatus::kEmpty:
      break;
  }
  return "empty";
}

std::string Sha256ListReason(const verify::Verification& verification) {
  if (verification.sha256_list_read.ok()) {
    return Fill(kListLacks, {{"count", std::to_string(verification.list_lacks)},
                             {"key", Shown(verification.list_lacks_first)}});
  }
  return Sha256ListReadReason(verification.sha256_list_read);
}

std::string Sha256ListReadReason(const catalogue::ListRead& read) {
  const std::string line = std::to_string(read.line);
  switch (read.status) {
    case catalogue::ListStatus::kOk:
      return "";
    case catalogue::ListStatus::kMissing:
      return kListMissing;
    case catalogue::ListStatus::kUnreadable:
      return Fill(kListUnreadable, {{"reason", Reason(read.error)}});
    case catalogue::ListStatus::kTooLarge:
      return Fill(kListTooLarge, {{"bytes", std::to_string(catalogue::kLongestSha256List)}});
    case catalogue::ListStatus::kTooManyEntries:
      return Fill(kListTooManyEntries,
                  {{"entries", std::to_string(catalogue::kMostSha256Entries)}});
    case catalogue::ListStatus::kLineTooLong:
      return Fill(kListLineTooLong,
                  {{"line", line}, {"bytes", std::to_string(catalogue::kLongestSha256Line)}});
    case catalogue::ListStatus::kMalformed:
      return Fill(kListMalformed, {{"line", line}});
    case catalogue::ListStatus::kRepeatedKey:
      return Fill(kListRepeated, {{"name", Printable(read.name)}});
    case catalogue::ListStatus::kEmpty:
      break;
  }
  return kListEmpty;
}

std::string Sha256ListLine(const verify::Verification& verification) {
  return Fill(kListLine, {{"release", ReleaseShown(verification.release.value_or(""))},
                          {"path", Printable(platform::ToUserPath(verification.sha256_list_path))},
                          {"reason", Sha256ListReason(verification)}});
}

std::string CatalogueLacksReason(const verify::Verification& verification) {
  return Fill(kCatalogueLacks,
              {{"count", std::to_string(verification.catalogue_lacks)},
               {"list", Printable(platform::ToUserPath(verification.sha256_list_path))},
               {"key", Shown(verification.catalogue_lacks_first)}});
}

std::string Sha256DifferingLine(const verify::Problem& problem) {
  return Fill(kSha256Differing, {{"kind", Utf8(kDifferingFile)},
                                 {"path", Shown(problem.path)},
                                 {"crc", checksum::CrcHex(problem.actual)},
                                 {"expected", checksum::Sha256Hex(problem.expected_sha256)},
                                 {"actual", checksum::Sha256Hex(problem.actual_sha256)}});
}

std::string ChangedWhileExportedLine(const platform::NativePath& path) {
  return Fill(kChangedWhileExported, {{"path", Printable(platform::ToUserPath(path))}});
}

std::string Sha256ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                                double seconds, std::uint64_t skipped) {
  char fixed[32];
  std::snprintf(fixed, sizeof fixed, "%.2f", seconds);
  std::string line = Fill(kExportSha256Summary, {{"output", Printable(output)},
                                                 {"files", std::to_string(files)},
                                                 {"bytes", HumanBytes(bytes)},
                                                 {"seconds", fixed}});
  if (skipped > 0) line += Fill(kExportSha256Skipped, {{"skipped", std::to_string(skipped)}});
  return line;
}

}  // namespace texts
