// Catalogue reader: reads every whole record, never reads or allocates beyond what a record may
// hold, and tells a whole catalogue from a damaged one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"

namespace catalogue {
namespace {

std::uint32_t LoadU32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Bytes from memory.
class MemorySource {
 public:
  MemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  // Copies up to n bytes; the count (short only at the end).
  std::size_t Read(void* out, std::size_t n) {
    n = std::min(n, m_size - m_offset);
    if (n > 0) std::memcpy(out, m_data + m_offset, n);
    m_offset += n;
    return n;
  }
  platform::Error error() const { return {}; }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

// Bytes from an open file or pipe, through the stream's own buffer.
class FileSource {
 public:
  explicit FileSource(platform::File* file) : m_file(file) {}
  // Reads up to n bytes; the count (short at the end, or after a read error).
  std::size_t Read(void* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && m_error.ok()) {
      const std::size_t part = m_file->Read(static_cast<char*>(out) + got, n - got, &m_error);
      if (part == 0) break;
      got += part;
    }
    return got;
  }
  const platform::Error& error() const { return m_error; }

 private:
  platform::File* m_file;
  platform::Error m_error;
};

std::u16string PathOf(const std::vector<unsigned char>& bytes) {
  std::u16string path;
  path.reserve(bytes.size() / kUnitBytes);
  for (std::size_t i = 0; i < bytes.size(); i += kUnitBytes) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;  // a zero unit ends the path
    path.push_back(unit);
  }
  return path;
}

// Whether the source has no byte left. The writer never writes bytes after its last record, so a
// few bytes there are the start of a record cut short (a half-copied file), not padding.
template <typename Source>
bool NothingLeft(Source* source) {
  unsigned char rest;
  return source->Read(&rest, 1) == 0;
}

template <typename Source>
ReadResult ReadRecords(Source* source, Catalogue* entries) {
  ReadResult result;
  std::uint64_t offset = 0;
  std::vector<unsigned char> path_bytes;
  unsigned char word[kLengthBytes];
  auto damaged = [&] {
    result.status = ReadStatus::kDamaged;
    result.damaged_at = offset;
  };
  for (;;) {
    const std::size_t got = source->Read(word, kLengthBytes);
    if (got == 0) break;       // the end
    if (got < kLengthBytes) {  // a length word cut short: more records were meant to follow
      damaged();
      break;
    }
    const std::uint32_t units = LoadU32(word);
    if (units > kMaxPathUnits) {
      damaged();
      break;
    }
    path_bytes.resize(std::size_t{units} * kUnitBytes);
    if (source->Read(path_bytes.data(), path_bytes.size()) < path_bytes.size() ||
        source->Read(word, kCrcBytes) < kCrcBytes) {
      damaged();
      break;
    }
    if (units == 0) {  // the end of the catalogue: nothing may follow
      offset += kLengthBytes + kCrcBytes;
      if (!NothingLeft(source)) damaged();
      break;
    }
    entries->emplace(PathOf(path_bytes), LoadU32(word));  // a repeated path keeps its first value
    ++result.records;
    offset += kLengthBytes + path_bytes.size() + kCrcBytes;
  }
  if (!source->error().ok()) {
    result.status = ReadStatus::kReadError;
    result.error = source->error();
  }
  return result;
}

}  // namespace

ReadResult ParseCatalogue(const unsigned char* data, std::size_t size, Catalogue* entries) {
  MemorySource source(data, size);
  return ReadRecords(&source, entries);
}

ReadResult ReadCatalogueStream(platform::File& file, Catalogue* entries) {
  FileSource source(&file);
  return ReadRecords(&source, entries);
}

ReadResult ReadCatalogueFile(const platform::NativePath& path, Catalogue* entries) {
  ReadResult result;
  platform::File file = platform::OpenForReading(path, &result.error);
  if (!file) {
    result.status = ReadStatus::kCannotOpen;
    return result;
  }
  return ReadCatalogueStream(file, entries);
}

}  // namespace catalogue
