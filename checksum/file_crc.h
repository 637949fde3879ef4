// CRC-32 of a whole file, read in fixed chunks into one reusable buffer or, where the system can,
// read in place through mapped windows of a fixed size (any size, bounded memory).
#pragma once

#include <cstdint>
#include <functional>

#include "checksum/chunk_buffer.h"
#include "checksum/crc32.h"
#include "platform/platform.h"

namespace checksum {

enum class FileCrcStatus {
  kOk,
  kCannotOpen,  // missing, not a file, or refused by the system
  kReadError,   // opened, but a read failed part way
  kNoMemory,    // the chunk buffer could not be obtained
};

struct FileCrc {
  FileCrcStatus status = FileCrcStatus::kOk;
  Crc32 crc = 0;
  std::uint64_t size = 0;  // bytes read
  // Unless kOk, the cause (the system's, or ENOMEM for kNoMemory) and the file's path, as the
  // platform gave them.
  platform::Error error;
};

// Called after each chunk with the number of bytes it held.
using ByteProgress = std::function<void(std::uint64_t bytes)>;

FileCrc CrcOfFile(const platform::NativePath& path, const ByteProgress& progress = {});

// Checksums an open file from its current position to its end, or at most limit bytes; the
// caller keeps it.
FileCrc CrcOfStream(platform::File& file, const ByteProgress& progress = {},
                    std::uint64_t limit = UINT64_MAX);

// Checksums a file just opened, from its start to its end; size_at_open is its size then (as
// OpenForChunks gives it). Files too small to gain from mapped windows are read in sequence
// without asking their size again.
FileCrc CrcOfOpenFile(platform::File& file, std::int64_t size_at_open,
                      const ByteProgress& progress = {});

// Checksums at most limit bytes of an open file from offset on, with positional reads or mapped
// windows (from a mebibyte on, where the system maps files): several threads may checksum ranges
// of one handle at once. The result is the same either way; a window that faults is read again,
// and a read error is reported as one. The caller keeps the file.
FileCrc CrcOfRange(platform::File& file, std::uint64_t offset, std::uint64_t limit,
                   const ByteProgress& progress = {});

}  // namespace checksum
