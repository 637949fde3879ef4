// Sequential bytes from a file, a pipe, standard input, a gzip stream or an entry of a zip
// archive, all read the same way: what the log reader and the repair's sources read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace archive {

// Causes of bytes that could not be read whole which no system call gives: they travel in
// platform::Error beside the system's error numbers, which are all positive. The log sources add
// theirs after these (diagnose/log_sources.h).
enum ArchiveError : platform::ErrorCode {
  kTruncatedData = -1001,       // compressed data ends before its end mark
  kDamagedData = -1002,         // compressed data that does not decompress, or fails its checksum
  kDamagedArchive = -1003,      // a zip archive whose directory cannot be read (cut or corrupt)
  kEncryptedEntry = -1004,      // an encrypted zip entry: no password is ever asked for
  kUnsupportedMethod = -1005,   // a zip entry compressed otherwise than stored or deflated
  kArchiveNotSeekable = -1006,  // a zip archive on standard input or a pipe: it is read from a file
  kNestedArchive = -1007,       // a zip archive inside a zip archive: not opened
  kInflationLimit = -1010,      // compressed data giving more than its file's inflation limit
  kOverlappingEntry = -1011,    // a zip entry whose data shares bytes with another entry's
};

// Bytes read from a file per call.
inline constexpr std::size_t kReadChunkBytes = std::size_t{64} * 1024;

// A sequential source of bytes. Read fills the buffer unless the bytes end or a read fails: a
// short count is the end, or a failure with *error set.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size, platform::Error* error) = 0;
};

// Reads an open file from its position; the caller keeps the file.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(platform::File& file) : m_file(file) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override;

 private:
  platform::File& m_file;
};

// Reads a file it owns from its position; the file stays open as long as the bytes are read.
class OwnedFileBytes : public ByteSource {
 public:
  explicit OwnedFileBytes(platform::File file) : m_file(std::move(file)) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override;

 private:
  platform::File m_file;
};

// Bytes that can be read at any offset: an archive file, or an archive on a server whose
// directory is held in memory and whose entries are fetched into files (repair/remote_source.h).
class RandomAccessBytes {
 public:
  virtual ~RandomAccessBytes() = default;
  // The size of the whole, or -1.
  virtual std::int64_t Size() const = 0;
  // Up to size bytes from offset; a short count is the end (or bytes not held), or a failure
  // with *error set.
  virtual std::size_t ReadAt(void* buffer, std::size_t size, std::int64_t offset,
                             platform::Error* error) = 0;
};

// What the first bytes of a log say it is.
enum class Container { kPlain, kGzip, kZip };
// At least kMagicBytes bytes, or all there are, decide.
inline constexpr std::size_t kMagicBytes = 4;
Container ContainerOf(const std::string& first_bytes);

// Where a zip archive is met by its magic bytes when a log is read.
enum class ZipMet {
  kFromPipe,   // a file or stream read straight through: kArchiveNotSeekable
  kInArchive,  // an entry of an archive: kNestedArchive
};

class InflationBudget;  // inflation_budget.h

// The log held in raw, decompressed when its first bytes are gzip's (1f 8b), whatever its name,
// the decompressed bytes counted against budget when there is one; a zip archive here fails the
// first read with the cause zip_met gives. Errors name path.
std::unique_ptr<ByteSource> Unpacked(std::unique_ptr<ByteSource> raw, platform::NativePath path,
                                     ZipMet zip_met,
                                     std::shared_ptr<InflationBudget> budget = nullptr);

}  // namespace archive
