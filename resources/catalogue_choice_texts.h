// The words for which catalogue was used and which were passed over, on the command line.
#pragma once

#include <string>

#include "platform/platform.h"
#include "verify/catalogue_search.h"
#include "verify/installation.h"

namespace texts {

// The catalogue file checked against, for release (each byte one character).
std::string CatalogueUsedLine(const std::string& release, const platform::NativePath& catalogue);
// The same for a verification, when it read its catalogue whole, naming the SHA-256 list too when
// every file was compared with it; empty when it read none.
std::string CatalogueUsedLine(const verify::Verification& verification);

// A catalogue of the current folder passed over, naming it and why.
std::string PassedOverLine(const verify::PassedOverCatalogue& passed_over);
// Why, as --json names it ("other_owner", "writable_by_others", ...).
const char* FileTrustId(platform::FileTrust trust);

}  // namespace texts
