// An identification as verify --identify --json writes it: the command's output and the support
// bundle's identification.json.
#pragma once

#include "reports/json.h"
#include "verify/identify.h"

// The identification as verify --identify --json prints it, its keys in this order: closest,
// exact, files, bytes, error, releases (release, catalogue, files, matching, differing, missing,
// unreadable), skipped (release, catalogue, catalogue_problem, catalogue_error, damaged_at),
// catalogues_searched, catalogues_passed_over.
Json IdentificationJson(const verify::Identification& result);
