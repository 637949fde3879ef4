// Reading a repair pack: its manifest first, then each entry screened before it may be taken.
#include "repair/pack_source.h"

#include <cerrno>

#include "catalogue/catalogue_io.h"
#include "platform/path_text.h"

namespace repair {
namespace {

bool StartsAsZip(const platform::NativePath& path, platform::Error* error) {
  platform::File file = platform::OpenForReading(path, error);
  if (!file) return false;
  std::string head(archive::kMagicBytes, '\0');
  head.resize(file.Read(head.data(), head.size(), error));
  return error->ok() && archive::ContainerOf(head) == archive::Container::kZip;
}

// The manifest entry's text; kDamagedManifest for a second manifest, one that is too long or
// one whose data overlaps another entry's.
PackStatus ReadManifest(const platform::NativePath& path,
                        const std::vector<archive::ZipEntry>& entries, std::string* text,
                        platform::Error* error) {
  const archive::ZipEntry* manifest = nullptr;
  for (const archive::ZipEntry& entry : entries) {
    if (entry.name != kManifestName) continue;
    if (manifest != nullptr) return PackStatus::kDamagedManifest;
    manifest = &entry;
  }
  if (manifest == nullptr) return PackStatus::kNotAPack;
  // A manifest whose bytes are shared with a file's is a forged pack's.
  if (manifest->size > kLongestManifest || manifest->overlaps) return PackStatus::kDamagedManifest;
  const std::unique_ptr<archive::ByteSource> bytes =
      archive::OpenZipEntry(path, manifest->offset, error);
  if (!bytes) return PackStatus::kUnreadable;
  // In pieces, so that a small manifest costs a small buffer; one byte past the limit tells a
  // longer one, whatever the directory claimed.
  char piece[16 * 1024];
  while (text->size() <= kLongestManifest) {
    const std::size_t got = bytes->Read(piece, sizeof piece, error);
    text->append(piece, got);
    if (got < sizeof piece) break;
  }
  if (!error->ok()) return PackStatus::kUnreadable;
  return text->size() > kLongestManifest ? PackStatus::kDamagedManifest : PackStatus::kOpened;
}

std::map<std::string, int> CountNames(const std::vector<archive::ZipEntry>& entries) {
  std::map<std::string, int> counts;
  for (const archive::ZipEntry& entry : entries) ++counts[entry.name];
  return counts;
}

}  // namespace

std::unique_ptr<PackSource> PackSource::Open(const platform::NativePath& path,
                                             PackOpening* opening) {
  *opening = PackOpening();
  const auto fail = [opening](PackStatus status) {
    opening->status = status;
    return nullptr;
  };
  if (!StartsAsZip(path, &opening->error)) {
    return fail(opening->error.ok() ? PackStatus::kNotAPack : PackStatus::kUnreadable);
  }
  std::vector<archive::ZipEntry> entries;
  const auto everything = [](const std::string&) { return true; };
  if (!archive::ListZipEntries(path, everything, &entries, &opening->error)) {
    return fail(PackStatus::kUnreadable);
  }
  std::string text;
  const PackStatus read = ReadManifest(path, entries, &text, &opening->error);
  if (read != PackStatus::kOpened) return fail(read);
  std::optional<PackManifest> manifest = ParseManifest(text);
  if (!manifest) return fail(PackStatus::kDamagedManifest);
  std::unique_ptr<PackSource> pack(new PackSource(path, std::move(*manifest)));
  pack->Screen(std::move(entries));
  return pack;
}

void PackSource::Screen(std::vector<archive::ZipEntry> entries) {
  const std::map<std::string, int> counts = CountNames(entries);
  for (archive::ZipEntry& entry : entries) {
    if (entry.name == kManifestName) continue;
    const std::optional<std::u16string> key = KeyOfEntryName(entry.name);
    if (!key) {
      Refuse(entry, Refusal::kOutsideGame);
    } else if (entry.overlaps) {
      Refuse(entry, Refusal::kOverlapping);
    } else if (counts.at(entry.name) > 1) {
      Refuse(entry, Refusal::kDuplicate);
    } else if (const auto listed = m_manifest.files.find(*key); listed == m_manifest.files.end()) {
      Refuse(entry, Refusal::kNotInManifest);
    } else if (listed->second.crc != entry.crc) {
      Refuse(entry, Refusal::kDiffersFromManifest, listed->second.crc);
    } else {
      m_entries.emplace(*key, std::move(entry));
    }
  }
}

void PackSource::Refuse(const archive::ZipEntry& entry, Refusal reason, std::uint32_t expected) {
  RefusedEntry refused;
  refused.name = entry.name;
  refused.reason = reason;
  refused.crc = entry.crc;
  refused.expected = expected;
  m_refused.push_back(std::move(refused));
}

bool PackSource::Vouched(const std::u16string& key, const archive::ZipEntry& entry,
                         const catalogue::Catalogue& catalogue, const catalogue::Sha256List* list) {
  const auto listed = catalogue.find(key);
  const ManifestFile& claimed = m_manifest.files.at(key);
  if (listed == catalogue.end()) {
    Refuse(entry, Refusal::kNotInCatalogue);
    return false;
  }
  if (listed->second != claimed.crc) {
    Refuse(entry, Refusal::kDiffersFromCatalogue, listed->second);
    m_refused.back().crc = claimed.crc;
    return false;
  }
  if (list == nullptr) return true;  // taken by CRC-32 alone: the user trusts the pack
  const std::optional<checksum::Sha256Digest> release_sha256 = list->Find(key);
  if (!release_sha256) {
    Refuse(entry, Refusal::kNotInSha256List);
    return false;
  }
  // An older manifest claims no SHA-256: the bytes are checked against the list as they are
  // copied all the same.
  if (claimed.sha256 && claimed.sha256 != release_sha256) {
    Refuse(entry, Refusal::kDiffersFromList);
    m_refused.back().sha256 = claimed.sha256;
    m_refused.back().expected_sha256 = release_sha256;
    return false;
  }
  return true;
}

SourceCheck PackSource::Check(const verify::Verification& before) {
  SourceCheck check;
  if (!before.release || *before.release != m_manifest.release) {
    check.other_release = true;
    m_entries.clear();
    return check;
  }
  // The catalogue verification read, read again: the pack may hold files that were not broken.
  // When it cannot be read now, nothing in the pack can be vouched for.
  catalogue::Catalogue catalogue;
  if (!catalogue::ReadCatalogueFile(before.catalogue_path, &catalogue).ok()) catalogue.clear();
  for (auto entry = m_entries.begin(); entry != m_entries.end();) {
    if (Vouched(entry->first, entry->second, catalogue, before.sha256_list.get())) {
      ++entry;
    } else {
      entry = m_entries.erase(entry);
    }
  }
  check.refused = m_refused;
  return check;
}

std::unique_ptr<archive::ByteSource> PackSource::OpenCandidate(const std::u16string& key,
                                                               platform::Error* error) const {
  const auto entry = m_entries.find(key);
  if (entry == m_entries.end()) {
    *error = platform::Error(ENOENT);
    return nullptr;
  }
  return archive::OpenZipEntry(m_path, entry->second.offset, error);
}

std::uint64_t PackSource::CandidateSize(const std::u16string& key) const {
  const auto entry = m_entries.find(key);
  return entry == m_entries.end() ? 0 : entry->second.size;
}

platform::NativePath PackSource::Where(const std::u16string& key) const {
  const std::optional<std::string> name = EntryNameOf(key);
  if (!name) return platform::NativePath();
  return m_path + TAVRIN_NATIVE(":") + platform::FromUtf8(*name);
}

}  // namespace repair
