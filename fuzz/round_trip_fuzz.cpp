// Read, write, read again: the second reading gives the same catalogue, and writing that gives
// the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue_io.h"

namespace {

catalogue::Catalogue Read(const std::string& bytes, catalogue::ReadStatus* status) {
  catalogue::Catalogue entries;
  *status = catalogue::ParseCatalogue(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), &entries)
                .status;
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  catalogue::ReadStatus status = catalogue::ReadStatus::kOk;
  const catalogue::Catalogue first =
      Read(std::string(reinterpret_cast<const char*>(data), size), &status);
  // An empty key cannot be written back (a zero length ends reading); it is the one exception.
  catalogue::Catalogue writable;
  for (const auto& [key, crc] : first) {
    if (!key.empty()) writable.emplace(key, crc);
  }
  const std::string written = catalogue::SerializeCatalogue(writable);
  const catalogue::Catalogue second = Read(written, &status);
  if (status != catalogue::ReadStatus::kOk) std::abort();  // what we write is always whole
  if (second != writable) std::abort();
  if (catalogue::SerializeCatalogue(second) != written) std::abort();
  return 0;
}
