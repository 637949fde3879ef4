// Zip archives read in place through minizip: their entries listed, one entry decompressed as it
// is read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace archive {

// An entry of a zip archive.
struct ZipEntry {
  std::string name;        // as stored (bytes, UTF-8 or the archiver's code page), "\" made "/"
  std::uint64_t offset;    // where its record lies in the archive's directory, for OpenZipEntry
  std::uint32_t crc = 0;   // the CRC-32 the directory records for its bytes
  std::uint64_t size = 0;  // the size the directory records for its bytes, uncompressed
  // Its data (local header to the end of its compressed bytes) shares bytes with another entry's,
  // as in a zip bomb whose many records point at one stream: such an entry is never read.
  bool overlaps = false;
  std::uint64_t local_offset = 0;     // where its local header lies in the archive
  std::uint64_t compressed_size = 0;  // the bytes its data takes in the archive
};

// The entries of the archive at path that keep accepts (by name), in the archive's order; a
// directory entry (its name ends with "/") is never offered. Every entry's data range is compared
// with every other's (sorted by where they lie), and those that overlap are marked. Memory is a
// few dozen bytes an entry besides its name. The archive's directory is read
// from its end, so the file must allow reading at any offset: a regular file, never a pipe. False
// with *error set when it could not be read: the system's error, or kDamagedArchive for a cut or
// corrupt archive. Nothing is written anywhere, whatever the names say ("../x", "/etc/x").
bool ListZipEntries(const platform::NativePath& path,
                    const std::function<bool(const std::string& name)>& keep,
                    std::vector<ZipEntry>* entries, platform::Error* error);

// The bytes of the entry whose directory record is at offset, inflated as they are read (minizip
// reads the archive in 16 KiB pieces and inflates into the caller's buffer, so memory stays small
// whatever sizes the entry claims or has). nullptr with *error set when it cannot be opened:
// kEncryptedEntry, kUnsupportedMethod, kDamagedArchive or the system's error. A read fails with
// kDamagedData (bad data, or a CRC-32 that does not match at the end) or kTruncatedData (the
// archive ends inside the entry).
std::unique_ptr<ByteSource> OpenZipEntry(const platform::NativePath& path, std::uint64_t offset,
                                         platform::Error* error);

// The same over bytes read at any offset (an archive whose bytes are not a file here); errors
// name shown.
bool ListZipEntries(std::shared_ptr<RandomAccessBytes> archive, const platform::NativePath& shown,
                    const std::function<bool(const std::string& name)>& keep,
                    std::vector<ZipEntry>* entries, platform::Error* error);
std::unique_ptr<ByteSource> OpenZipEntry(std::shared_ptr<RandomAccessBytes> archive,
                                         const platform::NativePath& shown, std::uint64_t offset,
                                         platform::Error* error);

}  // namespace archive
