// The words for the core's outcomes: what the window shows (wide) and what the command line
// prints (UTF-8) for each result, status and reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "checksum/file_crc.h"
#include "checksum/list_check.h"
#include "diagnose/analysis.h"
#include "diagnose/finding.h"
#include "platform/platform.h"
#include "verify/identify.h"
#include "verify/installation.h"

namespace texts {

// ---- shared ------------------------------------------------------------------------------

// The advice for a finding of a crash log, from the classic diagnosis or the analysis alike.
const wchar_t* FindingText(diagnose::Finding finding);

// Why a verification could not check the installation; nullptr for kChecked.
const wchar_t* VerifyStatusText(verify::VerifyStatus status);

// The message for a catalogue that could not be written; nullptr for kOk.
const wchar_t* CatalogueWriteText(catalogue::WriteStatus status);

// The system's reason for an error, for people (the cause alone; the path is named apart).
std::string Reason(const platform::Error& error);

// ---- the window --------------------------------------------------------------------------

// What the window says when it could not check the installation: VerifyStatusText, except that
// an empty catalogue is passed over in silence.
const wchar_t* WindowVerifyText(verify::VerifyStatus status);

// The window's report of the first problem: a file that could not be opened is missing to the
// player, one that failed part way differs.
std::wstring ProblemReport(const verify::Problem& problem);

// The result box of the single-file checksum: the path and the CRC-32, or that it cannot be
// opened. (Out of memory has its own line on standard output.)
std::wstring FileCrcReport(const std::wstring& path, const checksum::FileCrc& file);

// ---- the command line --------------------------------------------------------------------

// A name as it may go to a terminal: control characters (C0, DEL, C1) written as C escapes (\n,
// \t, \033 ...), so that no name can move the cursor, clear the screen or forge a line, and
// bytes that are not UTF-8 (a name in GBK, say) as octal escapes (\271), so that what is shown is
// text and says which bytes the name holds.
std::string Printable(std::string_view name);
// A release string (each byte one character) as people read it: UTF-8, made printable.
std::string ReleaseShown(const std::string& release);
// The control characters alone escaped so, the other bytes left as they are: for JSON, which
// writes what is not UTF-8 as U+FFFD.
std::string ControlsEscaped(std::string_view name);

// export when the game directory itself could not be listed: nothing was written.
std::string NotExportedLine(const std::string& game, const platform::Error& error,
                            const std::string& output);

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

// export's summary line.
std::string ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                          double seconds, std::uint64_t skipped);

// What the walk left out, named by the path it concerns: a file that could not be read whole, a
// file whose name is not valid text, a directory that could not be listed.
std::string SkippedFileLine(const checksum::FileCrc& file);
std::string SkippedNameLine(const platform::NativePath& full_path);
std::string SkippedDirectoryLine(const platform::Error& error);

// A catalogue that could not be written to output.
std::string WriteFailureLine(const std::string& output, const catalogue::WriteResult& result);

// A file crc could not checksum.
std::string FileCrcFailureLine(const std::string& name, const checksum::FileCrc& file);

// crc --check's line for one listed file, the name as checksum::ReportName shows it (other
// control characters escaped as Printable escapes them).
std::string CheckLine(const std::string& report_name, const checksum::EntryCheck& check);

// Why a listed file could not be read, for standard error; empty when it was read.
std::string CheckReasonLine(const std::string& name, const checksum::EntryCheck& check);

// The warnings after a check: files unread, checksums differing, lines not understood.
std::vector<std::string> CheckWarnings(const checksum::ListCheck& check);

// A list that holds no checksum line at all.
std::string NoEntriesLine(const std::string& list);

// crc --check --warn: the line of list numbered line_number is no checksum line.
std::string CheckBadLineWarning(const std::string& list, std::uint64_t line_number);

// crc --check --ignore-missing: no listed file was there and matched.
std::string NoFileVerifiedLine(const std::string& list);

// The comment line an SFV list begins with, naming this program and its version.
std::string SfvHeaderLine();

// A name (a file's, a catalogue key's) that an SFV list cannot hold.
std::string NotSfvNameLine(const std::string& name);

// Something (a log, a file) that failed for a system reason.
std::string ErrorLine(const std::string& subject, const platform::Error& error);
// The same, naming the path the error concerns.
std::string ErrorLine(const platform::Error& error);

// An error line whose reason is one of the player's texts (the window's words, unchanged), about
// subject (a game directory, a log).
std::string PlayerTextLine(const std::string& subject, const wchar_t* text);

// A failure of the program itself.
std::string FailureLine(const std::string& reason);

// analyse's lines: the GPU, the system, one finding, the crash. What the log itself says (the GPU,
// the system, the engine) is made Printable.
std::string AnalyseGpuLine(const diagnose::SystemFacts& facts);
std::string AnalyseSystemLine(const diagnose::SystemFacts& facts);
std::string AnalyseFindingLine(const diagnose::FindingReport& finding);
std::string AnalyseCrashLine(std::uint64_t line);
// A GPU vendor's name, as analyse shows it.
const char* VendorText(diagnose::GpuVendor vendor);

// The progress line's figures; a total of 0 is unknown.
struct Progress {
  std::uint64_t files = 0;
  std::uint64_t total_files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total_bytes = 0;
  double seconds = 0;  // since the start
};
std::string ProgressText(const Progress& progress);

// "1.5 GiB", "300 KiB", "12 B".
std::string HumanBytes(std::uint64_t bytes);

}  // namespace texts
