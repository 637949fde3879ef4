// A repair pack as the source of good copies: a zip archive whose first entry is the manifest
// (pack_manifest.h) and whose other entries are the files, named by their keys. The archive is
// read in place, each entry inflated as it is copied, so memory stays small whatever its size.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "archive/zip_archive.h"
#include "catalogue/catalogue.h"
#include "catalogue/sha256_list.h"
#include "repair/pack_manifest.h"
#include "repair/repair_source.h"

namespace repair {

enum class PackStatus {
  kOpened,
  kUnreadable,       // the file could not be read, or its archive directory is cut or damaged
  kNotAPack,         // no zip archive, or one without a manifest
  kDamagedManifest,  // a manifest that is too long or not one
};

struct PackOpening {
  PackStatus status = PackStatus::kOpened;
  platform::Error error;  // kUnreadable: why
};

class PackSource : public RepairSource {
 public:
  // The pack at path, its entries screened by name and by the manifest (the refusals are
  // reported by Check); nullptr with *opening saying why it is none.
  static std::unique_ptr<PackSource> Open(const platform::NativePath& path, PackOpening* opening);

  std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                     platform::Error* error) const override;
  // "pack.zip:Tavrin_Data/level0".
  platform::NativePath Where(const std::u16string& key) const override;
  // Refuses the whole pack when it was made for another release, and each entry the release's
  // catalogue does not name or names with another CRC-32 than the manifest.
  // With the release's SHA-256 list, also each entry the list does not name or names with another
  // SHA-256 than the manifest's.
  SourceCheck Check(const verify::Verification& before) override;
  bool IsPack() const override { return true; }
  // The uncompressed size the archive's directory records for the entry.
  std::uint64_t CandidateSize(const std::u16string& key) const override;

  const PackManifest& manifest() const { return m_manifest; }

 private:
  PackSource(platform::NativePath path, PackManifest manifest)
      : m_path(std::move(path)), m_manifest(std::move(manifest)) {}
  void Screen(std::vector<archive::ZipEntry> entries);
  void Refuse(const archive::ZipEntry& entry, Refusal reason, std::uint32_t expected = 0);
  // Whether the entry for key may be taken for the release; refuses it (and returns false) when
  // the catalogue or the list does not vouch for what the manifest claims.
  bool Vouched(const std::u16string& key, const archive::ZipEntry& entry,
               const catalogue::Catalogue& catalogue, const catalogue::Sha256List* list);

  platform::NativePath m_path;
  PackManifest m_manifest;
  std::map<std::u16string, archive::ZipEntry> m_entries;  // the ones that may be taken, by key
  std::vector<RefusedEntry> m_refused;
};

}  // namespace repair
