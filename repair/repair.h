// Repairing an installation from a good copy: every catalogued file that is missing, differs or
// cannot be read is replaced by the source's candidate for the same key, when that candidate's
// CRC-32 is the catalogue's and its SHA-256 the release's SHA-256 list's (CRC-32 alone can be
// forged by four appended bytes; without a list, a folder is taken by CRC-32 alone and a pack
// only when trusted). The old file is kept in a backup folder first, and the installation
// is verified again afterwards. Outcomes are values; the edge words them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checksum/sha256.h"
#include "platform/platform.h"
#include "repair/remote_mirrors.h"
#include "repair/remote_url.h"
#include "repair/repair_observer.h"
#include "repair/repair_source.h"
#include "verify/installation.h"

namespace repair {

// The folder inside the game folder that holds backups unless another is named. Its name begins
// with ".", so the walk for files the catalogue does not name never enters it.
inline constexpr const platform::NativeChar* kBackupFolderName =
    TAVRIN_NATIVE(".tavrin-doctor-backup");

enum class RepairOutcome {
  kRepaired,     // replaced by the source's good copy (the old file, if any, backed up)
  kWouldRepair,  // dry run: the source holds a good copy
  kNoSource,     // the source has no file for the key
  // The source's file is not the release's: its CRC-32 (source_crc) is not the catalogue's, or
  // its SHA-256 (source_sha256) is not the list's.
  kSourceDiffers,
  kFailed,     // see RepairFailure and error
  kWouldFail,  // dry run: a good copy is there, but the run could not write it (see failure)
};

enum class RepairFailure {
  kNone,
  kNotAKey,           // the key could name a file outside the game folder: never touched
  kLink,              // the file, or a folder on its way below the game folder, is a link
  kNotAFolder,        // something on its way below the game folder is no folder
  kNotAFile,          // a folder, device or pipe has the file's name
  kSourceUnreadable,  // the source's file could not be opened or read
  kCannotCreateFolder,
  kBackupFailed,    // the old file could not be kept: nothing replaced
  kWriteFailed,     // the new copy could not be written whole beside the file (disk full, say)
  kReadBackFailed,  // the written copy did not read back as the catalogue has it
  kInUse,           // a running program holds the file: the game must be closed first
  kReplaceFailed,   // the finished copy could not be renamed over the file
  // The release's SHA-256 list does not name the key: no copy can be vouched for (the list is
  // then no match for the catalogue).
  kNotInSha256List,
};

// What a candidate was checked by: the release's SHA-256 list (and the catalogue's CRC-32), or
// the CRC-32 alone where the release has no list. kNone: no candidate was read.
enum class CheckedBy { kNone, kCrc32, kSha256 };

struct FileRepair {
  std::u16string key;
  verify::ProblemKind problem = verify::ProblemKind::kMissing;  // what verification found
  std::uint32_t expected = 0;                                   // the catalogue's CRC-32
  std::uint32_t source_crc = 0;  // kSourceDiffers: the source file's CRC-32
  RepairOutcome outcome = RepairOutcome::kFailed;
  RepairFailure failure = RepairFailure::kNone;
  platform::Error error;        // kFailed, kWouldFail: the cause, naming the path concerned
  platform::NativePath source;  // where the candidate was looked for
  platform::NativePath backup;  // kRepaired: where the old file was kept; empty if it was missing
  CheckedBy checked_by = CheckedBy::kNone;
  std::optional<checksum::Sha256Digest> expected_sha256;  // the list's, when it names the key
  std::optional<checksum::Sha256Digest> source_sha256;    // kSourceDiffers by SHA-256: the copy's
  // A source that downloads (RepairSource::Downloads): on a dry run the bytes it would download
  // (what an earlier run left beside the file taken off), on a run the bytes that came; none for
  // other sources, or when nothing was asked of the server.
  std::optional<std::uint64_t> download_bytes;
  std::uint64_t resumed_from = 0;  // bytes an earlier run had downloaded, continued from
};

enum class RepairStatus {
  kRan,               // the installation was checked and its problems dealt with (maybe none)
  kCannotCheck,       // it could not be verified: before says why (not a game folder, no catalogue)
  kSourceNotFolder,   // the source is neither a folder nor a file
  kSourceUnreadable,  // the pack could not be read: source_error says why
  kNotAPack,          // the source file is no repair pack (no zip, or no manifest in it)
  kDamagedManifest,   // the pack's manifest is not one
  kPackForOtherRelease,  // the pack was made for pack_release, not the installation's release
  // The release has no usable SHA-256 list (before.sha256_list_read says why), so a pack's files
  // could be vouched for by CRC-32 alone: the pack is not used unless trusted.
  kPackWithoutSha256List,
  kUrlRefused,          // the source's address is no https:// folder or zip (url_refusal says why)
  kNoMirror,            // no source named, and the release has no mirror (mirror_list says why)
  kMirrorListUnusable,  // the list of the releases' mirrors is damaged (mirror_list says how)
};

struct RepairOptions {
  bool dry_run = false;  // plan only: nothing at all is written, the marker neither
  // Where the run's backup folder is made; empty: kBackupFolderName inside the game folder.
  platform::NativePath backup_root;
  unsigned workers = 1;  // threads reading files during the verifications
  // Take a pack by its CRC-32s where the release has no SHA-256 list (the user vouches for it).
  bool trust_pack = false;
  // Told of the files and bytes as they are written (see RepairObserver); nullptr: nobody.
  RepairObserver* observer = nullptr;
};

struct RepairResult {
  RepairStatus status = RepairStatus::kRan;
  verify::Verification before;                // the verification that found what to repair
  std::vector<FileRepair> files;              // one per problem found, in key order
  std::vector<RefusedEntry> refused;          // entries of a pack never taken, and why
  std::string pack_release;                   // the release a pack was made for; empty for a folder
  platform::Error source_error;               // kSourceUnreadable: why
  platform::NativePath backup_folder;         // this run's backup folder; empty when none was made
  std::optional<verify::Verification> after;  // the final verification; none on a dry run
  // The candidates were checked by CRC-32 alone: the release has no usable SHA-256 list.
  bool crc32_only = false;
  // A source on a server: its address (for the release's mirror, the one the list gives).
  std::string source_url;
  UrlRefusal url_refusal = UrlRefusal::kNone;  // kUrlRefused: why
  MirrorList mirror_list;                      // RepairFromMirror: the list of mirrors as read

  // Nothing needed repair, or everything was repaired and the final verification passed.
  bool ok() const {
    if (status != RepairStatus::kRan) return false;
    return after ? after->ok() : before.ok();
  }
};

// Verifies game_directory, repairs each problem from source, and verifies again: the files it
// dealt with are read again, every other entry keeps the first verification's result (repair
// writes no other file), so that the final verification costs what the repair touched.
RepairResult RepairInstallation(const platform::NativePath& game_directory,
                                const verify::CatalogueSearch& catalogues,
                                const verify::VersionTable& versions, RepairSource& source,
                                const RepairOptions& options);

// The same from a folder laid out as the game folder (FolderSource); kSourceNotFolder when
// source_folder is no folder.
RepairResult RepairFromFolder(const platform::NativePath& game_directory,
                              const verify::CatalogueSearch& catalogues,
                              const verify::VersionTable& versions,
                              const platform::NativePath& source_folder,
                              const RepairOptions& options);

// The same from source: a folder (as RepairFromFolder) or a file, read as a repair pack
// (PackSource); kSourceNotFolder when it is neither, kSourceUnreadable, kNotAPack or
// kDamagedManifest when the file is no pack that can be read.
RepairResult RepairFrom(const platform::NativePath& game_directory,
                        const verify::CatalogueSearch& catalogues,
                        const verify::VersionTable& versions, const platform::NativePath& source,
                        const RepairOptions& options);

}  // namespace repair
