// The words for the SHA-256 list's outcomes on the command line (a list that could not be used, a
// catalogue lacking listed files, a file whose bytes are not the list's), and the ids --json uses.
#pragma once

#include <string>

#include "catalogue/sha256_list.h"
#include "verify/installation.h"

namespace texts {

// verify --sha256 without a usable list, as the window's texts are kept: wide.
inline constexpr const wchar_t* kNoSha256List =
    L"没有该版本可用的 SHA-256 清单，无法按 SHA-256 校验。";

// The id of why the release's list could not be used ("missing", "unreadable", "too_large",
// "too_many_entries", "line_too_long", "malformed", "repeated_name", "empty",
// "lacks_catalogue_files"); empty when it was read whole and names every catalogued file.
std::string Sha256ListProblemId(const verify::Verification& verification);

// The same in words: "missing", "line 3 is no SHA-256 line ...".
std::string Sha256ListReason(const verify::Verification& verification);

// The same for a list read on its own (pack): how reading it went.
std::string Sha256ListReadReason(const catalogue::ListRead& read);

// "tavrin-doctor-cli: release 1.0.3: SHA-256 list ./1.0.3.sha256: missing".
std::string Sha256ListLine(const verify::Verification& verification);

// The catalogue's reason when it lacks files the list names (CatalogueProblem::kLacksListedKeys).
std::string CatalogueLacksReason(const verify::Verification& verification);

// verify's text line for a file with the catalogue's CRC-32 but other bytes than the list's.
std::string Sha256DifferingLine(const verify::Problem& problem);

// export --sha256: a file whose CRC-32 changed between the catalogue and the list (left out).
std::string ChangedWhileExportedLine(const platform::NativePath& path);

// export --sha256's summary line.
std::string Sha256ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                                double seconds, std::uint64_t skipped);

}  // namespace texts
