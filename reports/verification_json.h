// A verification as verify --json writes it: the one JSON shape of verify, analyse --verify,
// repair, publish and the support bundle's verification.json.
#pragma once

#include <vector>

#include "reports/json.h"
#include "verify/catalogue_search.h"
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
