// Copying a file's bytes while its CRC-32 is computed, so that the source is read once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "checksum/crc32.h"
#include "diagnose/byte_source.h"
#include "platform/platform.h"

namespace repair {

struct CopyResult {
  checksum::Crc32 crc = 0;
  std::uint64_t size = 0;
  platform::Error read_error;           // the source could not be read whole
  platform::ErrorCode write_error = 0;  // the copy could not be written whole
};

// Takes a piece of the bytes copied; 0 or the error that stops the copy.
using ByteSink = std::function<platform::ErrorCode(const char* bytes, std::size_t size)>;

// Copies what is left of from into to, computing the CRC-32 of the bytes copied.
CopyResult CopyWithCrc(diagnose::ByteSource& from, const ByteSink& to);
CopyResult CopyWithCrc(diagnose::ByteSource& from, platform::File& to);

// The CRC-32 and size of what is left of from, read to its end (write_error unused).
CopyResult CrcOfBytes(diagnose::ByteSource& from);

// Whether the file at path reads back whole with the given CRC-32 and size: 0, or why not (the
// read's error, or EIO for other bytes).
platform::ErrorCode ReadsBackAs(const platform::NativePath& path, checksum::Crc32 crc,
                                std::uint64_t size);

}  // namespace repair
