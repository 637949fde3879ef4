// The report pack works from, read from a file that is either a report itself (verify --json,
// repair --json) or a support bundle (report's zip, by its first bytes), whose verification.json
// is verify --json's object. The bundle comes from outside: its entry is inflated as it is read
// and never past a bound, whatever its directory claims.
#pragma once

#include <cstdint>

#include "archive/byte_source.h"
#include "platform/platform.h"
#include "repair/report_reading.h"

namespace repair {

// The name of the bundle's verification report (as cli/report_command.cpp writes it).
inline constexpr const char* kBundleReportName = "verification.json";
// A bundle's verification.json is a few hundred bytes a broken file; even a release of 100,000
// files all broken stays far below this.
inline constexpr std::uint64_t kLongestBundleReport = std::uint64_t{64} << 20;  // 64 MiB

// The report in the file at path: its verification.json when the file is a zip archive, else the
// file itself as ReadReport reads it.
ReportReading ReadReportOrBundle(const platform::NativePath& path);

// The report on a stream (standard input, a pipe): ReadReport's reading, except that a zip
// archive's first bytes make it kUnreadable with kArchiveNotSeekable, since a bundle's directory is
// read from its end and so from a file.
ReportReading ReadReportStream(archive::ByteSource* source);

// The verification report of the support bundle at path: kUnreadable with the archive's error
// (kDamagedArchive, kEncryptedEntry, kOverlappingEntry, ...), kNoBundleReport,
// kSeveralBundleReports, kBundleReportTooLarge, or what ReadReport makes of the entry (with
// in_bundle set).
ReportReading ReadBundleReport(const platform::NativePath& path);

}  // namespace repair
