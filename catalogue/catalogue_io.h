// Writing and reading catalogue files.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "platform/platform.h"

namespace catalogue {

// ---- writing ------------------------------------------------------------------------

using WriteStatus = platform::WriteStatus;
using WriteResult = platform::WriteResult;

// The bytes of the catalogue file, records in key order.
std::string SerializeCatalogue(const Catalogue& entries);

// Writes the records into an open file (standard output, say); 0 or the write error.
platform::ErrorCode WriteRecords(const Catalogue& entries, platform::File& file);

// Replaces target with the catalogue, safely (platform::ReplaceFileContents): a failure leaves
// an earlier target untouched and no temporary file behind.
WriteResult WriteCatalogueFile(const Catalogue& entries, const platform::NativePath& target);

// ---- reading --------------------------------------------------------------------------

// Adds the records of data to *entries, keeping the first value for a path read twice. Reading
// ends without complaint at a zero length, a length above kMaxPathUnits or beyond the data, or a
// truncated record; a path is cut at its first zero code unit. Returns the records read.
std::size_t ParseCatalogue(const unsigned char* data, std::size_t size, Catalogue* entries);

// As ParseCatalogue, from a file read in bounded chunks. False when it cannot be opened.
bool ReadCatalogueFile(const platform::NativePath& path, Catalogue* entries);

}  // namespace catalogue
