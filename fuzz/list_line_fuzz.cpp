// Checksum and SFV list lines: any bytes as a line are read without harm, any name the form can
// hold is read back from the line written for it, and a line read is written back the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "checksum/crc_list.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The name comes back from the line written for it.
void RoundTrips(const std::string& name) {
  if (!name.empty() && name.find('\0') == std::string::npos) {
    const std::optional<checksum::ListEntry> entry =
        checksum::ParseListLine(checksum::FormatListLine(0x1234ABCD, name));
    Require(entry && entry->name == name && entry->crc == 0x1234ABCD);
  }
  if (checksum::SfvCanHold(name, false)) {
    const std::optional<checksum::ListEntry> entry =
        checksum::ParseSfvLine(checksum::FormatSfvLine(0x1234ABCD, name));
    Require(entry && entry->name == name && entry->crc == 0x1234ABCD);
  }
}

// What a line gives is what its entry, written again, gives.
void ReadsStably(const std::string& line) {
  if (const std::optional<checksum::ListEntry> entry = checksum::ParseListLine(line)) {
    Require(checksum::ParseListLine(checksum::FormatListLine(entry->crc, entry->name))->name ==
            entry->name);
  }
  if (const std::optional<checksum::ListEntry> entry = checksum::ParseSfvLine(line)) {
    Require(!entry->name.empty() && entry->name.find('\\') == std::string::npos);
    if (checksum::SfvCanHold(entry->name, false)) {
      Require(checksum::ParseSfvLine(checksum::FormatSfvLine(entry->crc, entry->name))->name ==
              entry->name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrips(bytes);
  ReadsStably(bytes);
  return 0;
}
