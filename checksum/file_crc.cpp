// Streaming whole-file CRC-32.
#include "checksum/file_crc.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace checksum {
namespace {

// One buffer per thread, obtained on first use and kept: no allocation per file.
unsigned char* ThreadChunkBuffer() {
  thread_local const ChunkBuffer buffer = NewChunkBuffer();
  return buffer.get();
}

// Reads chunks of file with read(buffer, want, bytes_so_far, &error) until limit bytes, the end
// or an error, checksumming them as they come.
template <typename ReadChunk>
FileCrc CrcOfChunks(const platform::File& file, std::uint64_t limit, const ByteProgress& progress,
                    const ReadChunk& read) {
  FileCrc result;
  unsigned char* buffer = ThreadChunkBuffer();
  if (buffer == nullptr) {
    result.status = FileCrcStatus::kNoMemory;
    result.error = platform::Error(ENOMEM, file.path());
    return result;
  }
  while (result.size < limit) {
    platform::Error error;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, limit - result.size));
    const std::size_t got = read(buffer, want, result.size, &error);
    result.crc = Crc32Extend(result.crc, buffer, got);
    result.size += got;
    if (got > 0 && progress) progress(got);
    if (!error.ok()) {
      result.status = FileCrcStatus::kReadError;
      result.error = error;
      return result;
    }
    if (got < want) return result;
  }
  return result;
}

}  // namespace

FileCrc CrcOfStream(platform::File& file, const ByteProgress& progress, std::uint64_t limit) {
  return CrcOfChunks(file, limit, progress,
                     [&file](void* buffer, std::size_t want, std::uint64_t /*done*/,
                             platform::Error* error) { return file.Read(buffer, want, error); });
}

FileCrc CrcOfRange(platform::File& file, std::uint64_t offset, std::uint64_t limit,
                   const ByteProgress& progress) {
  return CrcOfChunks(
      file, limit, progress,
      [&file, offset](void* buffer, std::size_t want, std::uint64_t done, platform::Error* error) {
        return file.ReadAt(buffer, want, static_cast<std::int64_t>(offset + done), error);
      });
}

FileCrc CrcOfFile(const platform::NativePath& path, const ByteProgress& progress) {
  FileCrc result;
  std::int64_t size = -1;
  platform::File file = platform::OpenForChunks(path, kChunkBytes, &size, &result.error);
  if (!file) {
    result.status = FileCrcStatus::kCannotOpen;
    return result;
  }
  return CrcOfStream(file, progress);
}

}  // namespace checksum
