// The catalogue file: records back to back, nothing else (see docs/catalogue-format.md).
//   u32 L (UTF-16 code units) | L x u16 path | u32 CRC-32, all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace catalogue {

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kCrcBytes = 4;
constexpr std::size_t kUnitBytes = 2;

// Longest path the reader accepts: the longest path Windows can name. A record claiming more
// ends the reading, so a damaged length never makes the reader allocate.
constexpr std::uint32_t kMaxPathUnits = 32767;

// The file name the export writes into the start directory.
constexpr const char* kExportFileName = "checkfile.dat";

}  // namespace catalogue
