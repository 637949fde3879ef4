// The report of a verification, shared by verify and analyse --verify: one JSON shape, one text.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>

#include "verify/installation.h"

// The verification as verify --json prints it: release, files, bytes, ok, error, missing,
// differing, unreadable, unlisted.
nlohmann::json VerificationJson(const verify::Verification& result);

// verify's text report: one line per problem, the summary and, when all matched, the verdict;
// when the installation could not be checked, only the reason, on status_stream.
void PrintVerificationText(const verify::Verification& result, double seconds,
                           std::FILE* status_stream);
