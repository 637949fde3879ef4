// The words for checksumming's outcomes: the window's single-file result, the files the walk left
// out, crc's failures and crc --check's lines and warnings, SFV lists' lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checksum/file_crc.h"
#include "checksum/list_check.h"
#include "platform/platform.h"

namespace texts {

// The result box of the single-file checksum: the path and the CRC-32, or that it cannot be
// opened. (Out of memory has its own line on standard output.)
std::wstring FileCrcReport(const std::wstring& path, const checksum::FileCrc& file);

// What the walk left out, named by the path it concerns: a file that could not be read whole, a
// file whose name is not valid text, a directory that could not be listed.
std::string SkippedFileLine(const checksum::FileCrc& file);
std::string SkippedNameLine(const platform::NativePath& full_path);
std::string SkippedDirectoryLine(const platform::Error& error);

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

}  // namespace texts
