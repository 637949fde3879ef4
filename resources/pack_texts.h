// The words for pack's outcomes on the command line, and the ids pack --json uses.
#pragma once

#include <string>

#include "repair/pack_writer.h"
#include "repair/report_reading.h"

namespace texts {

// The line for one file: packed, or why not. good is the known-good installation as typed.
std::string PackLine(const repair::PackedFile& file, const std::string& release,
                     const std::string& good);
// Why a file was not packed, in words (outcome other than kPacked).
std::string PackFileReason(const repair::PackedFile& file, const std::string& release,
                           const std::string& good);
// Why no pack was written, for a status other than kWritten.
std::string PackFailureReason(const repair::PackWriteResult& result, const std::string& release);

// Why a report cannot be used (a status other than kRead).
std::string ReportProblemReason(const repair::ReportReading& report);

// "packed", "not_in_catalogue", "not_a_key", "missing", "unreadable", "differs".
const char* PackFileOutcomeId(repair::PackFileOutcome outcome);

}  // namespace texts
