// Where good copies of an installation's files come from when they are repaired: one small
// interface, so that a folder (a second installation, an unpacked installer) and a repair pack
// serve the repair alike.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "checksum/sha256.h"
#include "platform/platform.h"
#include "repair/repair_observer.h"
#include "verify/installation.h"

namespace repair {

// Why an entry of a source that names its entries (a pack) is never taken.
enum class Refusal {
  kOutsideGame,           // its name could reach outside the game folder ("../", "/x", "C:")
  kNotInManifest,         // the manifest does not list it
  kDuplicate,             // the source holds two entries of this name
  kDiffersFromManifest,   // the CRC-32 the archive records is not the manifest's
  kNotInCatalogue,        // the release's catalogue does not name the file
  kDiffersFromCatalogue,  // the manifest's CRC-32 is not the catalogue's
  kDiffersFromList,       // the manifest's SHA-256 is not the release's SHA-256 list's
  kNotInSha256List,       // the release's SHA-256 list does not name the file
  kOverlapping,           // its data overlaps another entry's in the archive (a zip bomb's trick)
};

struct RefusedEntry {
  std::string name;  // the entry's name as the source holds it (bytes; UTF-8 in packs we write)
  Refusal reason = Refusal::kOutsideGame;
  std::uint32_t crc = 0;       // kDiffers*: the CRC-32 the entry claims
  std::uint32_t expected = 0;  // kDiffers*: the manifest's or the catalogue's
  // kDiffersFromList: the SHA-256 the manifest claims and the list's.
  std::optional<checksum::Sha256Digest> sha256;
  std::optional<checksum::Sha256Digest> expected_sha256;
};

// What a source says of itself once the installation's release and catalogue are known.
struct SourceCheck {
  bool other_release = false;  // made for another release than the installation's: not used
  std::vector<RefusedEntry> refused;
  // A source found only once the release is known (the release's mirror) that cannot be used:
  // none is configured, the list of mirrors is damaged, or the server's archive cannot be read
  // (error says why). No file is repaired.
  enum class Unusable { kNo, kNoMirror, kMirrorList, kUnreadable };
  Unusable unusable = Unusable::kNo;
  platform::Error error;
};

class RepairSource {
 public:
  virtual ~RepairSource() = default;
  // The candidate's bytes for the catalogue key; nullptr with *error set when there is none
  // (ENOENT or ENOTDIR: absent) or it cannot be opened.
  virtual std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                             platform::Error* error) const = 0;
  // Where the candidate for key is, for people reading the plan; empty for a key it cannot hold.
  virtual platform::NativePath Where(const std::u16string& key) const = 0;
  // Called once, after the first verification, before any candidate is opened: a source that
  // names its entries checks them against the release and its catalogue, and drops the ones it
  // refuses. A folder has nothing to check.
  virtual SourceCheck Check(const verify::Verification& /*before*/) { return {}; }
  // A source that only carries copies someone made (a pack), as against a second installation:
  // it is used only against the release's SHA-256 list, unless trusted.
  virtual bool IsPack() const { return false; }
  // The bytes the candidate for key holds, as far as the source knows without reading it (for a
  // progress bar only: the bytes read decide); 0 when unknown or there is none.
  virtual std::uint64_t CandidateSize(const std::u16string& /*key*/) const { return 0; }

  // A source whose candidates come from a server (remote_source.h): each is downloaded into a
  // temporary of a stable name beside the file it repairs (Download), never opened as it lies
  // (OpenCandidate), and a dry run asks only how much it would download (DownloadSize).
  virtual bool Downloads() const { return false; }
  // Downloads key's candidate into temp_name inside folder, continuing what an earlier run left
  // there, and opens what arrived; nullptr with *error set when it did not arrive whole (ENOENT:
  // the server has none). observer hears the bytes as they arrive (OnBytes). *fetched and *kept:
  // the bytes that came now, and those taken on.
  virtual std::unique_ptr<archive::ByteSource> Download(
      const std::u16string& /*key*/, const platform::Folder& /*folder*/,
      const platform::NativePath& /*temp_name*/, RepairObserver* /*observer*/,
      std::uint64_t* /*fetched*/, std::uint64_t* /*kept*/, platform::Error* error) const {
    *error = platform::Error(ENOSYS);
    return nullptr;
  }
  // Whether what Download leaves in the temporary is the copy itself, byte for byte (a folder
  // mirror's file), so that it may be put in place as it lies once checked, rather than copied
  // out of it (an archive's entry, to be inflated).
  virtual bool DownloadIsTheCopy() const { return false; }
  // The bytes the download of key's candidate holds, as the source learns them without
  // downloading it; ok or why not (ENOENT: the server has none).
  virtual platform::Error DownloadSize(const std::u16string& /*key*/,
                                       std::uint64_t* /*bytes*/) const {
    return platform::Error(ENOSYS);
  }
};

// A folder laid out as the game folder: the candidate for key K is folder + K, with the key
// checked as verification checks it (verify::EntryPath). Links inside the folder are followed:
// reading through them writes nothing and cannot harm the installation, and whatever is read is
// only taken when its CRC-32 is the catalogue's. Only a regular file is opened.
class FolderSource : public RepairSource {
 public:
  explicit FolderSource(platform::NativePath folder) : m_folder(std::move(folder)) {}
  std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                     platform::Error* error) const override;
  platform::NativePath Where(const std::u16string& key) const override;
  std::uint64_t CandidateSize(const std::u16string& key) const override;

 private:
  platform::NativePath m_folder;
};

}  // namespace repair
