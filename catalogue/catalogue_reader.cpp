// Catalogue reader: tolerant of damage, never reads or allocates beyond what the data holds.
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
  std::uint64_t Remaining() const { return m_size - m_offset; }
  bool Read(void* out, std::size_t n) {
    if (n > Remaining()) return false;
    if (n > 0) std::memcpy(out, m_data + m_offset, n);
    m_offset += n;
    return true;
  }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

// Bytes from a file of known size, through the stream's own buffer.
class FileSource {
 public:
  FileSource(platform::File* file, std::uint64_t size) : m_file(file), m_left(size) {}
  std::uint64_t Remaining() const { return m_left; }
  bool Read(void* out, std::size_t n) {
    if (n > m_left) return false;
    platform::ErrorCode error = 0;
    if (m_file->Read(out, n, &error) != n) {
      m_left = 0;
      return false;
    }
    m_left -= n;
    return true;
  }

 private:
  platform::File* m_file;
  std::uint64_t m_left;
};

template <typename Source>
std::size_t ReadRecords(Source* source, Catalogue* entries) {
  std::size_t records = 0;
  std::vector<unsigned char> path_bytes;
  unsigned char word[4];
  while (source->Read(word, kLengthBytes)) {
    const std::uint32_t units = LoadU32(word);
    if (units == 0 || units > kMaxPathUnits) break;
    const std::uint64_t record_rest = std::uint64_t{units} * kUnitBytes + kCrcBytes;
    if (record_rest > source->Remaining()) break;
    path_bytes.resize(units * kUnitBytes);
    if (!source->Read(path_bytes.data(), path_bytes.size())) break;
    if (!source->Read(word, kCrcBytes)) break;
    std::u16string path;
    path.reserve(units);
    for (std::size_t i = 0; i < path_bytes.size(); i += kUnitBytes) {
      const char16_t unit = static_cast<char16_t>(path_bytes[i] | path_bytes[i + 1] << 8);
      if (unit == 0) break;  // a zero unit ends the path
      path.push_back(unit);
    }
    entries->emplace(std::move(path), LoadU32(word));  // a repeated path keeps its first value
    ++records;
  }
  return records;
}

}  // namespace

std::size_t ParseCatalogue(const unsigned char* data, std::size_t size, Catalogue* entries) {
  MemorySource source(data, size);
  return ReadRecords(&source, entries);
}

bool ReadCatalogueFile(const platform::NativePath& path, Catalogue* entries,
                       platform::ErrorCode* error) {
  platform::ErrorCode open_error = 0;
  platform::File file = platform::OpenForReading(path, &open_error);
  if (!file) {
    if (error != nullptr) *error = open_error;
    return false;
  }
  FileSource source(&file, static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0)));
  ReadRecords(&source, entries);
  return true;
}

}  // namespace catalogue
