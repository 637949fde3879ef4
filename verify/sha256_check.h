// The release's SHA-256 list in a verification: read beside the catalogue, compared with the
// catalogue's keys (a catalogue lacking listed keys was cut), and, when asked, every file that
// matched by CRC-32 compared with it by SHA-256.
#pragma once

#include "catalogue/catalogue.h"
#include "verify/installation.h"

namespace verify {

// Reads the list beside result->catalogue_path into result (sha256_list_path, sha256_list_read,
// sha256_list) and counts the keys either side lacks (catalogue_lacks, list_lacks).
void ReadReleaseSha256List(const catalogue::Catalogue& entries, Verification* result);

// Reads every entry that matched by CRC-32 again, with its SHA-256, and adds a problem for each
// one whose bytes are not the list's (differing), or that could no longer be read or changed
// since; result->report.problems stays in key order.
void CheckAgainstSha256List(const platform::NativePath& game_directory,
                            const catalogue::Catalogue& entries, VerifyObserver* observer,
                            Verification* result);

}  // namespace verify
