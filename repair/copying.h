// Copying a file's bytes while its CRC-32 (and, where asked, its SHA-256) is computed, so that the
// source is read once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/byte_source.h"
#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "platform/platform.h"

namespace repair {

struct CopyResult {
  checksum::Crc32 crc = 0;
  std::optional<checksum::Sha256Digest> sha256;  // when asked for (Digests::kCrc32AndSha256)
  std::uint64_t size = 0;
  platform::Error read_error;   // the source could not be read whole
  platform::Error write_error;  // the copy could not be written whole
};

// Takes a piece of the bytes copied; ok or the error that stops the copy.
using ByteSink = std::function<platform::Error(const char* bytes, std::size_t size)>;

// What is computed on the way: the CRC-32 always, the SHA-256 only where it is to be checked.
enum class Digests { kCrc32, kCrc32AndSha256 };

// Copies what is left of from into to, computing the digests of the bytes copied.
CopyResult CopyWithCrc(archive::ByteSource& from, const ByteSink& to,
                       Digests digests = Digests::kCrc32);
CopyResult CopyWithCrc(archive::ByteSource& from, platform::File& to,
                       Digests digests = Digests::kCrc32);

// The digests and size of what is left of from, read to its end (write_error unused).
CopyResult CrcOfBytes(archive::ByteSource& from, Digests digests = Digests::kCrc32);

// Whether the file at path reads back whole with the given CRC-32, size and (when given) SHA-256:
// ok, or why not (the read's error, or EIO for other bytes).
platform::Error ReadsBackAs(const platform::NativePath& path, checksum::Crc32 crc,
                            std::uint64_t size,
                            const std::optional<checksum::Sha256Digest>& sha256 = {});

}  // namespace repair
