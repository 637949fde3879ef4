// Streaming whole-file CRC-32: chunks read into a buffer, or windows read in place.
#include "checksum/file_crc.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace checksum {
namespace {

// Bytes mapped at a time, and the fewest worth mapping: a cached file's bytes read in place cost
// no copy into the chunk buffer, but each window costs a mapping and its page tables, so below a
// mebibyte reading is as quick (bench/read_modes).
constexpr std::size_t kMappedWindowBytes = std::size_t{4} << 20;
constexpr std::uint64_t kMappedMinimumBytes = std::uint64_t{1} << 20;

// The chunk buffer of one read: the thread's own, obtained on first use and kept, so that no file
// costs an allocation. Where a thread_local object's destructor cannot run safely, each read has
// a buffer of its own: GCC for 32-bit MinGW calls such destructors with the wrong calling
// convention (GCC bug 83562), which corrupts the heap when a worker thread ends.
#if defined(__MINGW32__) && defined(__i386__)
class ChunkLease {
 public:
  unsigned char* get() const { return m_buffer.get(); }

 private:
  ChunkBuffer m_buffer;
};
#else
class ChunkLease {
 public:
  unsigned char* get() const {
    thread_local const ChunkBuffer buffer = NewChunkBuffer();
    return buffer.get();
  }
};
#endif

// Checksums the bytes [offset, offset + limit) that the file holds now, through mapped windows,
// into *result (its crc and size continued). Stops at the first window that cannot be mapped or
// read in place: the caller reads on from there.
void CrcOfMappedWindows(platform::File& file, std::uint64_t offset, std::uint64_t limit,
                        const ByteProgress& progress, FileCrc* result) {
  const std::int64_t size = file.Size();
  if (size < 0 || offset >= static_cast<std::uint64_t>(size)) return;
  const std::uint64_t end =
      offset + std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(size) - offset);
  if (end - offset < kMappedMinimumBytes) return;
  while (offset + result->size < end) {
    const auto length = static_cast<std::size_t>(
        std::min<std::uint64_t>(kMappedWindowBytes, end - offset - result->size));
    Crc32 crc = result->crc;
    const bool used = file.UseMapped(offset + result->size, length, [&crc, length](auto bytes) {
      crc = Crc32Extend(crc, bytes, length);
    });
    if (!used) return;
    result->crc = crc;
    result->size += length;
    if (progress) progress(length);
  }
}

// Reads chunks of file with read(buffer, want, bytes_so_far, &error) until result holds limit
// bytes, the end or an error, checksumming them as they come.
template <typename ReadChunk>
void CrcOfChunks(unsigned char* buffer, std::uint64_t limit, const ByteProgress& progress,
                 const ReadChunk& read, FileCrc* result) {
  while (result->size < limit) {
    platform::Error error;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, limit - result->size));
    const std::size_t got = read(buffer, want, result->size, &error);
    result->crc = Crc32Extend(result->crc, buffer, got);
    result->size += got;
    if (got > 0 && progress) progress(got);
    if (!error.ok()) {
      result->status = FileCrcStatus::kReadError;
      result->error = error;
      return;
    }
    if (got < want) return;
  }
}

// The result for a thread that could not get its chunk buffer.
FileCrc NoMemory(const platform::File& file) {
  FileCrc result;
  result.status = FileCrcStatus::kNoMemory;
  result.error = platform::Error(ENOMEM, file.path());
  return result;
}

}  // namespace

FileCrc CrcOfStream(platform::File& file, const ByteProgress& progress, std::uint64_t limit) {
  const ChunkLease lease;
  unsigned char* buffer = lease.get();
  if (buffer == nullptr) return NoMemory(file);
  FileCrc result;
  CrcOfChunks(
      buffer, limit, progress,
      [&file](void* chunk, std::size_t want, std::uint64_t /*done*/, platform::Error* error) {
        return file.Read(chunk, want, error);
      },
      &result);
  return result;
}

FileCrc CrcOfRange(platform::File& file, std::uint64_t offset, std::uint64_t limit,
                   const ByteProgress& progress) {
  const ChunkLease lease;
  unsigned char* buffer = lease.get();
  if (buffer == nullptr) return NoMemory(file);
  FileCrc result;
  CrcOfMappedWindows(file, offset, limit, progress, &result);
  // Whatever was not mapped, and whatever the file gained since its size was asked.
  CrcOfChunks(
      buffer, limit, progress,
      [&file, offset](void* chunk, std::size_t want, std::uint64_t done, platform::Error* error) {
        return file.ReadAt(chunk, want, static_cast<std::int64_t>(offset + done), error);
      },
      &result);
  return result;
}

FileCrc CrcOfOpenFile(platform::File& file, std::int64_t size_at_open,
                      const ByteProgress& progress) {
  if (size_at_open >= 0 && static_cast<std::uint64_t>(size_at_open) < kMappedMinimumBytes) {
    return CrcOfStream(file, progress);
  }
  return CrcOfRange(file, 0, UINT64_MAX, progress);
}

FileCrc CrcOfFile(const platform::NativePath& path, const ByteProgress& progress) {
  FileCrc result;
  std::int64_t size = -1;
  platform::File file = platform::OpenForChunks(path, kChunkBytes, &size, &result.error);
  if (!file) {
    result.status = FileCrcStatus::kCannotOpen;
    return result;
  }
  return CrcOfOpenFile(file, size, progress);
}

}  // namespace checksum
