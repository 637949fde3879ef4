// Copying with a CRC-32 computed on the way, and reading a copy back.
#include "repair/copying.h"

#include <cerrno>
#include <memory>
#include <new>

#include "checksum/file_crc.h"

namespace repair {

CopyResult CopyWithCrc(diagnose::ByteSource& from, const ByteSink& to) {
  CopyResult result;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[checksum::kChunkBytes]);
  if (!buffer) {
    result.read_error = platform::Error(ENOMEM);
    return result;
  }
  for (;;) {
    const std::size_t got = from.Read(buffer.get(), checksum::kChunkBytes, &result.read_error);
    if (got != 0) {
      result.crc = checksum::Crc32Extend(result.crc, buffer.get(), got);
      result.size += got;
      result.write_error = to(buffer.get(), got);
    }
    // A short read is the end, or a failure.
    if (!result.read_error.ok() || result.write_error != 0 || got < checksum::kChunkBytes) {
      return result;
    }
  }
}

CopyResult CopyWithCrc(diagnose::ByteSource& from, platform::File& to) {
  return CopyWithCrc(from,
                     [&to](const char* bytes, std::size_t size) { return to.Write(bytes, size); });
}

CopyResult CrcOfBytes(diagnose::ByteSource& from) {
  return CopyWithCrc(from, [](const char*, std::size_t) { return platform::ErrorCode{0}; });
}

platform::ErrorCode ReadsBackAs(const platform::NativePath& path, checksum::Crc32 crc,
                                std::uint64_t size) {
  const checksum::FileCrc read = checksum::CrcOfFile(path);
  if (read.status != checksum::FileCrcStatus::kOk) {
    return read.error.code() != 0 ? read.error.code() : EIO;
  }
  return read.crc == crc && read.size == size ? 0 : EIO;
}

}  // namespace repair
