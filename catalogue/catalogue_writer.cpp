// Catalogue writer: records in key order, in batches, through the platform's safe file writing.
#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"

namespace catalogue {
namespace {

char* PutU32(char* at, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>(value >> shift);
  return at;
}

// The record's bytes put in place at once: pushed back byte by byte, they cost several times what
// their write did, on the one thread, after the last file had been read.
void AppendRecord(std::string* out, const std::u16string& path, std::uint32_t crc) {
  const std::size_t start = out->size();
  out->resize(start + 8 + 2 * path.size());
  char* at = PutU32(out->data() + start, static_cast<std::uint32_t>(path.size()));
  for (char16_t unit : path) {
    *at++ = static_cast<char>(unit & 0xFF);
    *at++ = static_cast<char>(unit >> 8);
  }
  PutU32(at, crc);
}

// Bytes gathered before each write: few system calls, bounded memory for any catalogue size.
constexpr std::size_t kWriteBatch = std::size_t{64} * 1024;

}  // namespace

platform::Error WriteRecords(const Catalogue& entries, platform::File& file) {
  std::string batch;
  batch.reserve(kWriteBatch * 2);
  for (const auto& [path, crc] : entries) {
    AppendRecord(&batch, path, crc);
    if (batch.size() >= kWriteBatch) {
      if (platform::Error error = file.Write(batch.data(), batch.size()); !error.ok()) {
        return error;
      }
      batch.clear();
    }
  }
  if (batch.empty()) return platform::Error();
  return file.Write(batch.data(), batch.size());
}

std::string SerializeCatalogue(const Catalogue& entries) {
  std::string out;
  for (const auto& [path, crc] : entries) AppendRecord(&out, path, crc);
  return out;
}

WriteResult WriteCatalogueFile(const Catalogue& entries, const platform::NativePath& target) {
  return platform::ReplaceFileContents(
      target, [&entries](platform::File& file) { return WriteRecords(entries, file); });
}

}  // namespace catalogue
