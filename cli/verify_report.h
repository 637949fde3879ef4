// The report of a verification, shared by verify and analyse --verify: one JSON shape, one text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/json.h"
#include "verify/installation.h"

// The verification as verify --json prints it, its keys in this order: release, files, bytes,
// ok, error, missing, differing (path, expected, actual), unreadable (path, reason), unlisted,
// and what was looked for: catalogue, catalogue_problem, catalogue_error, damaged_at,
// marker_error, catalogues_searched (empty when the catalogues' folder was named),
// catalogues_passed_over (PassedOverJson); then the
// release's SHA-256 list: sha256_list (its path, null when no catalogue was read),
// sha256_list_problem (why it could not be used), sha256_checked (verify --sha256 compared the
// files with it), catalogue_lacks (how many files the list names that the catalogue lacks).
// A differing entry checked by SHA-256 adds expected_sha256 and actual_sha256.
Json VerificationJson(const verify::Verification& result);

// The catalogues the search passed over, as --json lists them: catalogue, reason.
Json PassedOverJson(const std::vector<verify::PassedOverCatalogue>& passed_over);

// On standard error: a line for each catalogue passed over, then the catalogue the verification
// checked against (none when it read none whole).
void PrintPassedOver(const std::vector<verify::PassedOverCatalogue>& passed_over);
void PrintCatalogueChoice(const verify::Verification& result);

// verify's text report, after PrintCatalogueChoice: one line per problem, the summary and, when all
// matched, the verdict; when the installation could not be checked, only the reason (and, without a
// catalogue, what was looked for), on status_stream; a marker that could not be created is said
// there too. The reason is an error line about error_subject (the game directory as given), or the
// player's text alone when error_subject is empty (analyse's report, on standard output).
void PrintVerificationText(const verify::Verification& result, double seconds,
                           std::FILE* status_stream, const std::string& error_subject = {});
