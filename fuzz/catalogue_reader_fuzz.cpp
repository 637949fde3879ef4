// Any bytes as a catalogue file: the reader must stop cleanly, never over-read or over-allocate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  catalogue::Catalogue entries;
  const catalogue::ReadResult read = catalogue::ParseCatalogue(data, size, &entries);
  if (entries.size() > read.records) std::abort();
  if (read.status == catalogue::ReadStatus::kDamaged && read.damaged_at >= size) std::abort();
  for (const auto& entry : entries) {
    if (entry.first.size() > catalogue::kMaxPathUnits) std::abort();
  }
  return 0;
}
