// The words for a catalogue's export: a catalogue that could not be written, a game directory that
// could not be listed, export's summary.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_io.h"
#include "platform/platform.h"

namespace texts {

// The message for a catalogue that could not be written; nullptr for kOk.
const wchar_t* CatalogueWriteText(catalogue::WriteStatus status);

// export when the game directory itself could not be listed: nothing was written.
std::string NotExportedLine(const std::string& game, const platform::Error& error,
                            const std::string& output);

// export's summary line.
std::string ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                          double seconds, std::uint64_t skipped);

// A catalogue that could not be written to output.
std::string WriteFailureLine(const std::string& output, const catalogue::WriteResult& result);

}  // namespace texts
