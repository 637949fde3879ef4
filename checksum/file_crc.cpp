// Streaming whole-file CRC-32.
#include "checksum/file_crc.h"

#include <algorithm>
#include <memory>
#include <new>

namespace checksum {
namespace {

// One buffer per thread, obtained on first use and kept: no allocation per file.
unsigned char* ChunkBuffer() {
  thread_local std::unique_ptr<unsigned char[]> buffer(
      new (std::nothrow) unsigned char[kChunkBytes]);
  return buffer.get();
}

}  // namespace

FileCrc CrcOfStream(platform::File& file, const ByteProgress& progress, std::uint64_t limit) {
  FileCrc result;
  unsigned char* buffer = ChunkBuffer();
  if (buffer == nullptr) {
    result.status = FileCrcStatus::kNoMemory;
    return result;
  }
  while (result.size < limit) {
    platform::ErrorCode error = 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, limit - result.size));
    const std::size_t got = file.Read(buffer, want, &error);
    result.crc = Crc32Extend(result.crc, buffer, got);
    result.size += got;
    if (got > 0 && progress) progress(got);
    if (error != 0) {
      result.status = FileCrcStatus::kReadError;
      result.error = error;
      return result;
    }
    if (got < want) return result;
  }
  return result;
}

FileCrc CrcOfFile(const platform::NativePath& path, const ByteProgress& progress) {
  FileCrc result;
  platform::File file = platform::OpenForReading(path, &result.error);
  if (!file) {
    result.status = FileCrcStatus::kCannotOpen;
    return result;
  }
  return CrcOfStream(file, progress);
}

}  // namespace checksum
