// Writing and reading catalogue files.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "platform/platform.h"

namespace catalogue {

// ---- writing ------------------------------------------------------------------------

enum class WriteStatus {
  kOk,
  kCannotCreate,   // the file (or its temporary sibling) could not be created
  kWriteFailed,    // a write, the flush or the close failed: disk full, size limit, I/O error
  kReplaceFailed,  // the finished file could not be renamed over the target
};

struct WriteResult {
  WriteStatus status = WriteStatus::kOk;
  platform::ErrorCode error = 0;
};

// The bytes of the catalogue file, records in key order.
std::string SerializeCatalogue(const Catalogue& entries);

// Writes the catalogue to a temporary file beside target and renames it over target only when
// every byte is written and closed: a failure leaves an earlier target untouched.
WriteResult WriteCatalogueFile(const Catalogue& entries, const platform::NativePath& target);

// ---- reading --------------------------------------------------------------------------

// Adds the records of data to *entries, keeping the first value for a path read twice. Reading
// ends without complaint at a zero length, a length above kMaxPathUnits or beyond the data, or a
// truncated record; a path is cut at its first zero code unit. Returns the records read.
std::size_t ParseCatalogue(const unsigned char* data, std::size_t size, Catalogue* entries);

// As ParseCatalogue, from a file read in bounded chunks. False when it cannot be opened; then
// *error, when given, holds the system's reason.
bool ReadCatalogueFile(const platform::NativePath& path, Catalogue* entries,
                       platform::ErrorCode* error = nullptr);

}  // namespace catalogue
