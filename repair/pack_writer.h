// Making a repair pack: the files a player's verification found broken, taken from a known-good
// installation, each checked against the release's catalogue and SHA-256 list as it is packed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "checksum/sha256.h"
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
  kNotInCatalogue,   // the release's catalogue does not name the key
  kNotAKey,          // a key that could name a file outside the game folder, or no pack name
  kMissing,          // the good installation has no such file
  kUnreadable,       // it could not be opened or read: error says why
  kDiffers,          // its CRC-32 (actual) is not the catalogue's (expected)
  kDiffersSha256,    // its CRC-32 is the catalogue's, its SHA-256 not the list's
  kNotInSha256List,  // the release's SHA-256 list does not name the key
};

struct PackedFile {
  std::u16string key;
  PackFileOutcome outcome = PackFileOutcome::kPacked;
  std::uint32_t expected = 0;
  std::uint32_t actual = 0;
  std::uint64_t size = 0;
  platform::Error error;
  std::optional<checksum::Sha256Digest> expected_sha256;  // the list's
  std::optional<checksum::Sha256Digest> actual_sha256;    // the file's, once read
};

enum class PackWriteStatus {
  kWritten,
  kNothingToPack,  // no key given: no pack written
  kFilesNotGood,   // some file could not be packed as the catalogue has it: no pack written
  kGoodGameNotFolder,
  kNoCatalogue,  // the release names no catalogue, or it could not be read whole
  // The release has no SHA-256 list beside its catalogue that reads whole (sha256_list_read):
  // a pack's files are recorded with their SHA-256, so none is written without it.
  kNoSha256List,
  kWriteFailed,  // the pack could not be written: error says why; no pack left
};

struct PackWriteResult {
  PackWriteStatus status = PackWriteStatus::kWritten;
  std::vector<PackedFile> files;  // in key order
  platform::NativePath catalogue_path;
  catalogue::ReadResult catalogue_read;
  platform::NativePath sha256_list_path;
  catalogue::ListRead sha256_list_read;
  platform::Error error;    // kWriteFailed
  std::uint64_t bytes = 0;  // the packed files' bytes, uncompressed
};

// Writes the pack: its manifest, then every file, each deflated and its CRC-32 and SHA-256
// computed as it is read. Written through a temporary file beside output that replaces it only
// when every file was its catalogue CRC-32 and its list SHA-256 and the archive was written whole.
PackWriteResult WritePack(const PackRequest& request);

}  // namespace repair
