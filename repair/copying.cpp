// Copying with a CRC-32 (and a SHA-256) computed on the way, and reading a copy back.
#include "repair/copying.h"

#include <cerrno>
#include <memory>
#include <new>

#include "checksum/file_crc.h"
#include "checksum/file_digests.h"

namespace repair {

CopyResult CopyWithCrc(archive::ByteSource& from, const ByteSink& to, Digests digests) {
  CopyResult result;
  std::optional<checksum::Sha256> sha;
  if (digests == Digests::kCrc32AndSha256) sha.emplace();
  const checksum::ChunkBuffer chunk = checksum::NewChunkBuffer();
  char* const buffer = reinterpret_cast<char*>(chunk.get());
  if (!chunk) {
    result.read_error = platform::Error(ENOMEM);
    return result;
  }
  for (;;) {
    const std::size_t got = from.Read(buffer, checksum::kChunkBytes, &result.read_error);
    if (got != 0) {
      result.crc = checksum::Crc32Extend(result.crc, buffer, got);
      if (sha) sha->Update(buffer, got);
      result.size += got;
      result.write_error = to(buffer, got);
    }
    // A short read is the end, or a failure.
    if (!result.read_error.ok() || !result.write_error.ok() || got < checksum::kChunkBytes) {
      if (sha) result.sha256 = sha->Final();
      return result;
    }
  }
}

CopyResult CopyWithCrc(archive::ByteSource& from, platform::File& to, Digests digests) {
  return CopyWithCrc(
      from, [&to](const char* bytes, std::size_t size) { return to.Write(bytes, size); }, digests);
}

CopyResult CrcOfBytes(archive::ByteSource& from, Digests digests) {
  return CopyWithCrc(
      from, [](const char*, std::size_t) { return platform::Error(); }, digests);
}

namespace {

// The read's error; a failure without a cause, or other bytes, is EIO (no system call said it).
platform::Error ReadBack(const platform::Error& read_error, bool read_whole, bool same) {
  if (!read_whole) return read_error.ok() ? platform::Error(EIO) : read_error;
  return same ? platform::Error() : platform::Error(EIO);
}

}  // namespace

platform::Error ReadsBackAs(const platform::NativePath& path, checksum::Crc32 crc,
                            std::uint64_t size,
                            const std::optional<checksum::Sha256Digest>& sha256) {
  if (sha256) {
    const checksum::FileDigests read = checksum::DigestsOfFile(path);
    return ReadBack(read.error, read.status == checksum::FileCrcStatus::kOk,
                    read.crc == crc && read.size == size && read.sha256 == *sha256);
  }
  const checksum::FileCrc read = checksum::CrcOfFile(path);
  return ReadBack(read.error, read.status == checksum::FileCrcStatus::kOk,
                  read.crc == crc && read.size == size);
}

}  // namespace repair
