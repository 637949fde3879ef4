// A player's report (verify --json, or repair --json with its final verification) read for what
// pack needs: the release and the keys found missing, differing or unreadable. The report comes
// from outside, so it is read as a stream, kept to a size and a depth, and only those fields
// are kept: memory is the keys', whatever else the report holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace repair {

// A report is a few hundred bytes a broken file, and four levels deep; no real one comes near.
inline constexpr std::size_t kLongestReport = std::size_t{256} << 20;  // 256 MiB
inline constexpr std::size_t kDeepestReport = 64;
// Its longest text is a path or a system's message; the parser holds one whole (twice over).
inline constexpr std::size_t kLongestReportToken = std::size_t{64} << 10;  // 64 KiB

enum class ReportStatus {
  kRead,
  kUnreadable,    // the file or standard input could not be read (error says why)
  kNotAReport,    // not JSON, or not a report's shape
  kNoRelease,     // a report whose release is not named (its installation was not checked)
  kTooLarge,      // longer than kLongestReport
  kTooDeep,       // arrays or objects nested deeper than kDeepestReport
  kTooLongToken,  // a string or number longer than kLongestReportToken
  // A support bundle's (bundle_report.h):
  kNoBundleReport,        // a zip archive without verification.json
  kSeveralBundleReports,  // verification.json stored more than once: which one counts is unclear
  kBundleReportTooLarge,  // verification.json longer than kLongestBundleReport, or inflating so
};

struct ReportReading {
  ReportStatus status = ReportStatus::kNotAReport;
  platform::Error error;             // kUnreadable: why
  std::string release;               // each character one byte, as verification holds releases
  std::vector<std::u16string> keys;  // missing, then differing, then unreadable, as listed
  bool in_bundle = false;            // read from a support bundle's verification.json
};

// The report whose bytes source gives, read to its end (or to the first byte past the size).
ReportReading ReadReport(archive::ByteSource* source);
// The same from bytes held.
ReportReading ParseReport(std::string_view text);

}  // namespace repair
