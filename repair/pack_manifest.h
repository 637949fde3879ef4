// The manifest of a repair pack: which release the pack was made for, and the catalogue key,
// CRC-32 and SHA-256 of every file in it. It is the pack's first entry, plain UTF-8 text a person
// can read:
//
//   tavrin-doctor repair pack
//   release 1.0.3
//   f55f32c7 4f565fb67775ff36a2934a19628e6cfe16b95e377e352c69222d2012777656f6 /Tavrin_Data/level0
//
// Packs made before SHA-256 was recorded have "f55f32c7 /Tavrin_Data/level0" lines; they read as
// files without a SHA-256. A file's entry in the pack is named by its key without the leading "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "checksum/sha256.h"

namespace repair {

inline constexpr const char* kManifestName = "tavrin-doctor-pack.txt";
// Far above any real pack's manifest (a line per file), low enough to read it whole.
inline constexpr std::size_t kLongestManifest = 16u << 20;

struct ManifestFile {
  std::uint32_t crc = 0;
  std::optional<checksum::Sha256Digest> sha256;  // none in a manifest of the older form
  bool operator==(const ManifestFile& other) const {
    return crc == other.crc && sha256 == other.sha256;
  }
  bool operator!=(const ManifestFile& other) const { return !(*this == other); }
};

struct PackManifest {
  // The release, each character one byte, as verification names releases.
  std::string release;
  std::map<std::u16string, ManifestFile> files;  // catalogue key -> its digests
};

std::string ManifestText(const PackManifest& manifest);

// The manifest text parsed; nothing when it is not one (its first line, a release line, then
// only "XXXXXXXX [SHA256] /key" lines, each key once, valid UTF-8, the release of single-byte
// characters).
std::optional<PackManifest> ParseManifest(std::string_view text);

// The name of a key's entry in a pack ("/a/b" -> "a/b"), UTF-8; nothing for a key that cannot be
// one (no leading "/", not valid text, a line break in it).
std::optional<std::string> EntryNameOf(const std::u16string& key);

// The catalogue key an entry name stands for; nothing for a name that could reach outside the
// game folder or is no plain relative path: absolute ("/x", "\x"), a drive or stream (":"), an
// empty, "." or ".." component, control characters, or not valid UTF-8.
std::optional<std::u16string> KeyOfEntryName(std::string_view name);

}  // namespace repair
