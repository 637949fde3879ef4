// A whole file's CRC-32 and SHA-256 from one read, in fixed chunks (any size, bounded memory).
#pragma once

#include <cstdint>

#include "checksum/file_crc.h"
#include "checksum/sha256.h"
#include "platform/platform.h"

namespace checksum {

struct FileDigests {
  FileCrcStatus status = FileCrcStatus::kOk;
  Crc32 crc = 0;
  Sha256Digest sha256{};
  std::uint64_t size = 0;  // bytes read
  platform::Error error;   // unless kOk: the cause and the file's path
};

FileDigests DigestsOfFile(const platform::NativePath& path, const ByteProgress& progress = {});

}  // namespace checksum
