// The words for repair's outcomes on the command line: a line per file, the totals, and the ids
// repair --json uses.
#pragma once

#include <string>

#include "repair/repair.h"

namespace texts {

// The line for one file: repaired, would be repaired from where, no good copy, a copy that
// differs, or failed and why.
std::string RepairLine(const repair::FileRepair& file);
// Why a file could not be repaired, or could not be in a dry run, in words (kFailed, kWouldFail).
std::string RepairFailureReason(const repair::FileRepair& file);
// The totals line after the files: of a repair, or of a dry run's plan.
std::string RepairSummary(const repair::RepairResult& result, bool dry_run);

// The note on standard error when the candidates were checked by CRC-32 alone (no SHA-256 list).
std::string Crc32OnlyLine(const repair::RepairResult& result);
// "crc32", "sha256", or empty when no candidate was read.
const char* CheckedById(repair::CheckedBy checked_by);

// The line for an entry of a pack that was refused, and why in words.
std::string RefusedLine(const repair::RefusedEntry& entry);
std::string RefusalReason(const repair::RefusedEntry& entry);
// Why the source as a whole could not be used (a status other than kRan and kCannotCheck).
std::string SourceFailureReason(const repair::RepairResult& result);

// The ids repair --json writes: "repaired", "would_repair", "no_source", "source_differs",
// "failed"; the failure's id ("link", "in_use", "not_in_sha256_list", ...), empty for none; and the
// problem verification found ("missing", "differing", "unreadable").
const char* RepairOutcomeId(repair::RepairOutcome outcome);
const char* RepairFailureId(repair::RepairFailure failure);
const char* ProblemKindId(verify::ProblemKind kind);
// "outside_game", "not_in_manifest", "duplicate", "differs_from_manifest", "not_in_catalogue",
// "differs_from_catalogue", "differs_from_list", "not_in_sha256_list", "overlapping".
const char* RefusalId(repair::Refusal reason);

}  // namespace texts
