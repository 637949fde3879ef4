// The words for a verification's outcomes: what the window shows when it could not check or
// found a problem, and verify's lines (the problems, the catalogue looked for, the summary, the
// scoring against every release).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "verify/identify.h"
#include "verify/installation.h"

namespace texts {

// Why a verification could not check the installation; nullptr for kChecked.
const wchar_t* VerifyStatusText(verify::VerifyStatus status);

// What the window says when it could not check the installation: VerifyStatusText, except that
// an empty catalogue is passed over in silence.
const wchar_t* WindowVerifyText(verify::VerifyStatus status);

// The window's report of the first problem: a file that could not be opened is missing to the
// player, one that failed part way differs.
std::wstring ProblemReport(const verify::Problem& problem);

// One line of verify's text report.
std::string ProblemLine(const verify::Problem& problem);

// What verify looked for when it had no catalogue (kNoCatalogue): the release, the catalogue file
// and why it could not be used, then, when the catalogues' folder was searched for, every folder
// searched.
std::string CatalogueLookupLine(const verify::Verification& verification);

// The id of that reason for verify --json ("missing", "damaged", ...); empty when there is none.
std::string CatalogueProblemId(const verify::Verification& verification);

// A catalogue file that could not be read whole: cannot be opened, a read error, or damaged.
std::string CatalogueReadLine(const std::string& name, const catalogue::ReadResult& read);

// A marker that could not be created, and the release taken instead.
std::string MarkerNotWrittenLine(const std::string& marker,
                                 const verify::Verification& verification);

// verify's summary line after the problems.
std::string VerifySummary(const verify::Verification& verification, double seconds);

// verify --identify's lines: one per release scored, the closest release (or that none is close),
// the summary of what was read.
std::string IdentifyReleaseLine(const verify::ReleaseScore& score);
std::string IdentifyClosestLine(const verify::Identification& identification);
std::string IdentifySummary(const verify::Identification& identification, double seconds);

// Why verify --identify could score nothing (the folders searched named when it looked for the
// catalogues); empty when it scored.
std::string IdentifyErrorText(const verify::Identification& identification);

// A release catalogue verify --identify skipped: its id for --json ("damaged", "unreadable",
// "directory", "empty") and the line for standard error.
std::string SkippedCatalogueProblemId(const verify::SkippedCatalogue& skipped);
std::string SkippedCatalogueLine(const verify::SkippedCatalogue& skipped);

}  // namespace texts
