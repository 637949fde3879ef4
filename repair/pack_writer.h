// Making a repair pack: the files a player's verification found broken, taken from a known-good
// installation, each checked against the release's catalogue as it is packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "platform/platform.h"

namespace repair {

struct PackRequest {
  platform::NativePath good_game;         // the known-good installation
  platform::NativePath catalogue_folder;  // where the release's catalogue is
  std::string release;                    // the player's release, each character one byte
  std::vector<std::u16string> keys;       // the files to pack (repeats are packed once)
  platform::NativePath output;            // the pack, replaced only by a whole, good one
};

enum class PackFileOutcome {
  kPacked,
  kNotInCatalogue,  // the release's catalogue does not name the key
  kNotAKey,         // a key that could name a file outside the game folder, or no pack name
  kMissing,         // the good installation has no such file
  kUnreadable,      // it could not be opened or read: error says why
  kDiffers,         // its CRC-32 (actual) is not the catalogue's (expected)
};

struct PackedFile {
  std::u16string key;
  PackFileOutcome outcome = PackFileOutcome::kPacked;
  std::uint32_t expected = 0;
  std::uint32_t actual = 0;
  std::uint64_t size = 0;
  platform::Error error;
};

enum class PackWriteStatus {
  kWritten,
  kNothingToPack,  // no key given: no pack written
  kFilesNotGood,   // some file could not be packed as the catalogue has it: no pack written
  kGoodGameNotFolder,
  kNoCatalogue,  // the release names no catalogue, or it could not be read whole
  kWriteFailed,  // the pack could not be written: error says why; no pack left
};

struct PackWriteResult {
  PackWriteStatus status = PackWriteStatus::kWritten;
  std::vector<PackedFile> files;  // in key order
  platform::NativePath catalogue_path;
  catalogue::ReadResult catalogue_read;
  platform::Error error;    // kWriteFailed
  std::uint64_t bytes = 0;  // the packed files' bytes, uncompressed
};

// Writes the pack: its manifest, then every file, each deflated and its CRC-32 computed as it
// is read. Written through a temporary file beside output that replaces it only when every file
// was its catalogue CRC-32 and the archive was written whole.
PackWriteResult WritePack(const PackRequest& request);

}  // namespace repair
