// The text report of a verification, shared by verify, analyse --verify, repair and publish (its
// JSON is reports/verification_json.h's).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "verify/installation.h"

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
