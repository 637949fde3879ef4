// The words every subject's texts share, from the text table.
#include "resources/outcome_texts.h"

#include <cerrno>
#include <cstdio>

#include "archive/byte_source.h"
#include "checksum/hex.h"
#include "diagnose/log_sources.h"
#include "platform/path_text.h"
#include "resources/remote_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/release.h"

namespace texts {
namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

// The causes the log sources give beside the system's error numbers; nullptr for those.
const char* LogSourceReason(platform::ErrorCode error) {
  switch (error) {
    case archive::kTruncatedData:
      return kReasonTruncatedData;
    case archive::kDamagedData:
      return kReasonDamagedData;
    case archive::kDamagedArchive:
      return kReasonDamagedArchive;
    case archive::kEncryptedEntry:
      return kReasonEncryptedEntry;
    case archive::kUnsupportedMethod:
      return kReasonUnsupportedMethod;
    case archive::kArchiveNotSeekable:
      return kReasonArchiveNotSeekable;
    case archive::kNestedArchive:
      return kReasonNestedArchive;
    case diagnose::kNoLogInArchive:
      return kReasonNoLogInArchive;
    case diagnose::kNoLogInFolder:
      return kReasonNoLogInFolder;
    case archive::kInflationLimit:
      return kReasonInflationLimit;
    case archive::kOverlappingEntry:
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

std::string ReleaseShown(const std::string& release) {
  return Printable(verify::ReleaseUtf8(release));
}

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

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace texts
