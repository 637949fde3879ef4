// Repairing an installation from a good copy: the plan from a verification, each file replaced
// safely, the verification again.
#include "repair/repair.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "repair/backup.h"
#include "repair/copying.h"
#include "repair/held_way.h"
#include "repair/pack_source.h"
#include "repair/remote_download.h"
#include "verify/verify.h"

namespace repair {
namespace {

bool IsAbsent(platform::ErrorCode error) { return error == ENOENT || error == ENOTDIR; }

// The folder this run's backup folder would be made in (as RepairInstallation makes it).
platform::NativePath BackupRoot(const platform::NativePath& game_directory,
                                const RepairOptions& options) {
  return options.backup_root.empty() ? game_directory + TAVRIN_NATIVE("/") + kBackupFolderName
                                     : options.backup_root;
}

void Fail(FileRepair* file, RepairFailure failure, platform::Error error = {}) {
  file->outcome = RepairOutcome::kFailed;
  file->failure = failure;
  file->error = std::move(error);
}

// Whether the way to the key's file may be written through: every folder on it that exists is
// a real folder (no link, no file), held open by way, and the file itself is no link and no
// folder. Missing folders are fine; they are made later, inside the held ones only. Fails *file
// when not, and returns false.
bool WayIsSafe(const HeldWay& way, FileRepair* file) {
  switch (way.problem()) {
    case WayProblem::kNone:
      break;
    case WayProblem::kNotAKey:
      Fail(file, RepairFailure::kNotAKey);
      return false;
    case WayProblem::kLink:
      Fail(file, RepairFailure::kLink, way.error());
      return false;
    case WayProblem::kNotAFolder:
      Fail(file, RepairFailure::kNotAFolder, way.error());
      return false;
    case WayProblem::kCannotOpen:
      Fail(file, RepairFailure::kCannotCreateFolder, way.error());
      return false;
  }
  if (way.missing()) return true;
  switch (platform::KindOfChild(way.folder(), way.file_name())) {
    case platform::ChildKind::kLink:
      Fail(file, RepairFailure::kLink, platform::Error(ELOOP, way.FilePath()));
      return false;
    case platform::ChildKind::kDirectory:
      Fail(file, RepairFailure::kNotAFile, platform::Error(EISDIR, way.FilePath()));
      return false;
    case platform::ChildKind::kOther:
      Fail(file, RepairFailure::kNotAFile, platform::Error(ENXIO, way.FilePath()));
      return false;
    case platform::ChildKind::kNone:
    case platform::ChildKind::kRegular:
      break;
  }
  return true;
}

// Opens the source's candidate; nullptr when there is none (kNoSource) or it cannot be opened
// (kFailed), *file saying which.
std::unique_ptr<archive::ByteSource> OpenCandidate(const RepairSource& source, FileRepair* file) {
  platform::Error error;
  std::unique_ptr<archive::ByteSource> candidate = source.OpenCandidate(file->key, &error);
  if (candidate) return candidate;
  if (IsAbsent(error.code())) {
    file->outcome = RepairOutcome::kNoSource;
  } else {
    Fail(file, RepairFailure::kSourceUnreadable, error);
  }
  return candidate;
}

Digests DigestsFor(const FileRepair& file) {
  return file.expected_sha256 ? Digests::kCrc32AndSha256 : Digests::kCrc32;
}

// Whether the bytes read are the release's: the catalogue's CRC-32 and, where the list names the
// key, its SHA-256. Marks *file kSourceDiffers when not.
bool IsTheRelease(const CopyResult& read, FileRepair* file) {
  file->checked_by = file->expected_sha256 ? CheckedBy::kSha256 : CheckedBy::kCrc32;
  if (read.crc != file->expected) {
    file->outcome = RepairOutcome::kSourceDiffers;
    file->source_crc = read.crc;
    return false;
  }
  if (file->expected_sha256 && read.sha256 != file->expected_sha256) {
    file->outcome = RepairOutcome::kSourceDiffers;
    file->source_crc = read.crc;
    file->source_sha256 = read.sha256;
    return false;
  }
  return true;
}

// Dry run: whether the candidate is good, read but never copied.
void Plan(archive::ByteSource& candidate, FileRepair* file) {
  const CopyResult read = CrcOfBytes(candidate, DigestsFor(*file));
  if (!read.read_error.ok()) {
    Fail(file, RepairFailure::kSourceUnreadable, read.read_error);
  } else if (IsTheRelease(read, file)) {
    file->outcome = RepairOutcome::kWouldRepair;
  }
}

void WouldFail(FileRepair* file, RepairFailure failure, platform::Error error) {
  file->outcome = RepairOutcome::kWouldFail;
  file->failure = failure;
  file->error = std::move(error);
}

// The last folder on the way to key's file that exists (the game folder at least), and the first
// that does not (empty when every one exists): the run would make the missing ones in it.
std::pair<platform::NativePath, platform::NativePath> NearestFolder(
    const platform::NativePath& game_directory, const std::u16string& key) {
  platform::NativePath existing = game_directory;
  for (std::size_t slash = key.find(u'/', 1); slash != std::u16string::npos;
       slash = key.find(u'/', slash + 1)) {
    platform::NativePath folder = *verify::EntryPath(game_directory, key.substr(0, slash));
    if (platform::KindOf(folder) != platform::PathKind::kDirectory) return {existing, folder};
    existing = std::move(folder);
  }
  return {existing, {}};
}

// Where the old file would be kept: the backup root, or the folder it would be made in when it
// is the game's own; nothing to ask about a named root that is not there yet.
platform::NativePath BackupFolderToWrite(const platform::NativePath& game_directory,
                                         const platform::NativePath& backup_root) {
  if (platform::KindOf(backup_root) == platform::PathKind::kDirectory) return backup_root;
  return backup_root == game_directory + TAVRIN_NATIVE("/") + kBackupFolderName
             ? game_directory
             : platform::NativePath();
}

// Dry run: what the real run would meet writing a planned file, asked without writing anything:
// the folder its copy goes into (or, with folders to be made, the nearest one there), the old
// file, which a rename must be allowed to replace, and the folder the old file would be kept in.
// Plans kWouldFail with the failure the run would report.
void CheckWritable(const platform::NativePath& game_directory, const platform::NativePath& target,
                   const platform::NativePath& backup_root, FileRepair* file) {
  const auto [existing, first_missing] = NearestFolder(game_directory, file->key);
  // Each answer names the file or folder the real run would fail on, not the one asked about.
  if (const platform::Error error = platform::CheckFolderWritable(existing); !error.ok()) {
    if (first_missing.empty()) {
      WouldFail(file, RepairFailure::kWriteFailed, error.WithPath(target));
    } else {
      WouldFail(file, RepairFailure::kCannotCreateFolder, error.WithPath(first_missing));
    }
    return;
  }
  if (platform::KindOf(target) != platform::PathKind::kRegular) return;  // nothing to replace
  if (platform::Error error = platform::CheckReplaceable(target); !error.ok()) {
    WouldFail(file, RepairFailure::kReplaceFailed, std::move(error));
    return;
  }
  const platform::NativePath backups = BackupFolderToWrite(game_directory, backup_root);
  if (backups.empty()) return;
  if (const platform::Error error = platform::CheckFolderWritable(backups); !error.ok()) {
    WouldFail(file, RepairFailure::kBackupFailed, error.WithPath(backup_root));
  }
}

// What went wrong while the new copy was made, checked and put in place, found by the step
// that stopped it.
struct Replacing {
  CopyResult copy;
  platform::Error read_back;
  platform::Error backup;
  bool source_differs = false;
};

void JudgeReplacement(const platform::WriteResult& written, const Replacing& state,
                      FileRepair* file);

void Replace(archive::ByteSource& candidate, const HeldWay& way, BackupFolder* backups,
             RepairObserver* observer, FileRepair* file) {
  const platform::NativePath target = way.FilePath();
  const bool old_file_there =
      platform::KindOfChild(way.folder(), way.file_name()) == platform::ChildKind::kRegular;
  Replacing state;
  const platform::WriteResult written = platform::ReplaceCheckedFileIn(
      way.folder(), way.file_name(),
      [&](platform::File& out) {
        const ByteSink told = [&out, observer](const char* bytes, std::size_t size) {
          platform::Error error = out.Write(bytes, size);
          if (error.ok()) observer->OnBytes(size);
          return error;
        };
        state.copy = CopyWithCrc(candidate, told, DigestsFor(*file));
        return !state.copy.read_error.ok() ? state.copy.read_error : state.copy.write_error;
      },
      [&](const platform::NativePath& temporary) {
        if (!IsTheRelease(state.copy, file)) {
          state.source_differs = true;
          return platform::Error(EIO);  // stops the replacement; IsTheRelease told how
        }
        state.read_back =
            ReadsBackAs(temporary, file->expected, state.copy.size, file->expected_sha256);
        if (!state.read_back.ok()) return state.read_back;
        if (old_file_there) {
          state.backup = backups->Keep(file->key, way.folder(), way.file_name(), &file->backup);
        }
        return state.backup;
      },
      [&way] { return way.StillHolds(); });
  JudgeReplacement(written, state, file);
}

// A downloaded copy put in place as it lies: its temporary, flushed to the disk when the
// transfer ended, is read once for its digests (the check and the read-back in one) and renamed
// over the file only when they are the release's, the old file kept first. Writing it all again
// into a second temporary would cost a copy, a flush and a read-back more for nothing.
void PlaceDownloaded(const HeldWay& way, const platform::NativePath& temporary,
                     BackupFolder* backups, FileRepair* file) {
  const bool old_file_there =
      platform::KindOfChild(way.folder(), way.file_name()) == platform::ChildKind::kRegular;
  Replacing state;
  const platform::WriteResult written = platform::PlaceCheckedFileIn(
      way.folder(), temporary, way.file_name(),
      [&](const platform::NativePath& /*path*/) {
        // Read anchored to the held folder, as it was written, never by its path.
        platform::Error error;
        platform::File read = platform::OpenChildForReading(way.folder(), temporary, &error);
        if (read) {
          archive::OwnedFileBytes bytes(std::move(read));
          const CopyResult digests = CrcOfBytes(bytes, DigestsFor(*file));
          error = digests.read_error;
          if (error.ok() && !IsTheRelease(digests, file)) {
            state.source_differs = true;
            return platform::Error(EIO);  // stops the replacement; IsTheRelease told how
          }
        }
        if (!error.ok()) {
          state.read_back = error;
          return error;
        }
        if (old_file_there) {
          state.backup = backups->Keep(file->key, way.folder(), way.file_name(), &file->backup);
        }
        return state.backup;
      },
      [&way] { return way.StillHolds(); });
  JudgeReplacement(written, state, file);
}

// The outcome of a replacement, found by the step that stopped it.
void JudgeReplacement(const platform::WriteResult& written, const Replacing& state,
                      FileRepair* file) {
  if (written.status == platform::WriteStatus::kOk) {
    file->outcome = RepairOutcome::kRepaired;
  } else if (!state.copy.read_error.ok()) {
    Fail(file, RepairFailure::kSourceUnreadable, state.copy.read_error);
  } else if (state.source_differs) {
    // IsTheRelease said how.
  } else if (!state.read_back.ok()) {
    // The read-back's cause, about the file being replaced rather than its temporary.
    Fail(file, RepairFailure::kReadBackFailed, written.error);
  } else if (!state.backup.ok()) {
    Fail(file, RepairFailure::kBackupFailed, state.backup);
  } else if (written.status == platform::WriteStatus::kReplaceFailed) {
    Fail(file,
         written.error.code() == EBUSY ? RepairFailure::kInUse : RepairFailure::kReplaceFailed,
         written.error);
  } else if (written.status == platform::WriteStatus::kCannotCreate &&
             written.error.code() == ELOOP) {
    Fail(file, RepairFailure::kLink, written.error);
  } else {
    Fail(file, RepairFailure::kWriteFailed, written.error);
  }
}

// Dry run of a source that downloads: the server asked how much the copy holds, nothing
// downloaded; what an earlier run left beside the file is what the run would not fetch again.
void PlanDownload(const RepairSource& source, const HeldWay& way, FileRepair* file) {
  std::uint64_t size = 0;
  const platform::Error error = source.DownloadSize(file->key, &size);
  if (IsAbsent(error.code())) {
    file->outcome = RepairOutcome::kNoSource;
    return;
  }
  if (!error.ok()) {
    Fail(file, RepairFailure::kSourceUnreadable, error);
    return;
  }
  std::uint64_t kept = 0;
  const platform::NativePath temporary = DownloadTemporaryName(way.file_name());
  if (!way.missing() &&
      platform::KindOfChild(way.folder(), temporary) == platform::ChildKind::kRegular) {
    kept = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, platform::PathSize(way.folder().PathOf(temporary))));
  }
  file->resumed_from = kept <= size ? kept : 0;
  file->download_bytes = size - file->resumed_from;
  file->outcome = RepairOutcome::kWouldRepair;
}

// Whether what was downloaded proved bad (other bytes, or an archive entry that does not
// inflate), so that the next run must not continue it.
bool DownloadProvedBad(const FileRepair& file) {
  if (file.outcome == RepairOutcome::kSourceDiffers) return true;
  return file.outcome == RepairOutcome::kFailed &&
         file.failure == RepairFailure::kSourceUnreadable &&
         (file.error.code() == archive::kDamagedData ||
          file.error.code() == archive::kTruncatedData);
}

// A source that downloads: the copy comes into its temporary beside the file, and is put in
// place from there as any copy is (checked, read back, the old file kept). The temporary stays
// when the transfer failed, for the next run to continue; it goes once used or proved bad.
void ReplaceDownloaded(const RepairSource& source, const HeldWay& way, BackupFolder* backups,
                       RepairObserver* observer, FileRepair* file) {
  const platform::NativePath temporary = DownloadTemporaryName(way.file_name());
  platform::Error error;
  std::uint64_t fetched = 0;
  std::uint64_t kept = 0;
  std::unique_ptr<archive::ByteSource> candidate =
      source.Download(file->key, way.folder(), temporary, observer, &fetched, &kept, &error);
  file->download_bytes = fetched;
  file->resumed_from = kept;
  if (!candidate) {
    if (IsAbsent(error.code())) {
      file->outcome = RepairOutcome::kNoSource;
    } else if (error.path() == way.folder().PathOf(temporary)) {
      // The download's own file could not be written (a full disk, say): not the server's fault.
      Fail(file, RepairFailure::kWriteFailed, error);
    } else {
      Fail(file, RepairFailure::kSourceUnreadable, error);
    }
    return;
  }
  if (source.DownloadIsTheCopy()) {
    candidate.reset();  // closed before it is renamed (Windows renames no open file)
    PlaceDownloaded(way, temporary, backups, file);
    // Once placed it is the file itself; a copy proved bad goes.
    if (DownloadProvedBad(*file)) platform::RemoveChildFile(way.folder(), temporary);
    return;
  }
  // The bytes were told as they arrived; the local copy is not told again.
  RepairObserver unheard;
  Replace(*candidate, way, backups, &unheard, file);
  candidate.reset();  // closed before it is removed (Windows removes no open file)
  if (file->outcome == RepairOutcome::kRepaired || DownloadProvedBad(*file)) {
    platform::RemoveChildFile(way.folder(), temporary);
  }
}

// What the files of one run share: where old files are kept, and the folders already rid of what
// an ended run left (each listed once, however many of its files are repaired).
struct RunWrites {
  BackupFolder* backups = nullptr;
  RepairObserver* observer = nullptr;  // never nullptr: one that hears nothing stands for none
  std::set<platform::NativePath> swept;

  // Removes the temporaries an ended run left in folder, the first time it is written to.
  void Sweep(const platform::Folder& folder) {
    if (swept.insert(folder.path()).second) platform::RemoveLeftoverTemporaries(folder);
  }
};

// The repair of one problem before anything was done for it.
FileRepair Begun(const verify::Problem& problem, const RepairSource& source) {
  FileRepair file;
  file.key = problem.path;
  file.problem = problem.kind;
  file.expected = problem.expected;
  file.source = source.Where(problem.path);
  return file;
}

FileRepair RepairOne(const platform::Folder& game, const verify::Problem& problem,
                     const RepairSource& source, const catalogue::Sha256List* list,
                     const RepairOptions& options, RunWrites* run) {
  FileRepair file = Begun(problem, source);
  if (!verify::EntryPath(game.path(), problem.path)) {
    Fail(&file, RepairFailure::kNotAKey);
    return file;
  }
  // A server's source names no address for a key that could lead the server out of its folder
  // ("%2e%2e" as a segment): such a key is never asked for.
  if (source.Downloads() && file.source.empty()) {
    Fail(&file, RepairFailure::kNotAKey);
    return file;
  }
  HeldWay way(game, file.key);
  if (!WayIsSafe(way, &file)) return file;
  if (list != nullptr) {
    file.expected_sha256 = list->Find(file.key);
    if (!file.expected_sha256) {
      Fail(&file, RepairFailure::kNotInSha256List);
      return file;
    }
  }
  std::unique_ptr<archive::ByteSource> candidate;
  if (!source.Downloads()) {
    candidate = OpenCandidate(source, &file);
    if (!candidate) return file;
  }
  if (options.dry_run) {
    if (candidate) {
      Plan(*candidate, &file);
    } else {
      PlanDownload(source, way, &file);
    }
    if (file.outcome == RepairOutcome::kWouldRepair) {
      // Asked by path: the dry run writes nothing, and a missing folder has no handle to hold.
      CheckWritable(game.path(), *verify::EntryPath(game.path(), file.key),
                    BackupRoot(game.path(), options), &file);
    }
    return file;
  }
  if (platform::Error error = way.MakeMissing(); !error.ok()) {
    Fail(&file,
         way.problem() == WayProblem::kLink ? RepairFailure::kLink
                                            : RepairFailure::kCannotCreateFolder,
         error);
  } else {
    // What a run ended by SIGKILL or a power cut left beside the file, and no live run holds.
    run->Sweep(way.folder());
    if (candidate) {
      Replace(*candidate, way, run->backups, run->observer, &file);
    } else {
      ReplaceDownloaded(source, way, run->backups, run->observer, &file);
    }
  }
  if (file.outcome != RepairOutcome::kRepaired) way.RemoveFoldersMade();
  return file;
}

// A problem that cannot be dealt with: the game folder, verified moments ago, cannot be held.
FileRepair CannotEnter(const verify::Problem& problem, const RepairSource& source,
                       const platform::Error& error) {
  FileRepair file = Begun(problem, source);
  Fail(&file, RepairFailure::kCannotCreateFolder, error);
  return file;
}

RepairStatus PackStatusToRepair(PackStatus status) {
  switch (status) {
    case PackStatus::kNotAPack:
      return RepairStatus::kNotAPack;
    case PackStatus::kDamagedManifest:
      return RepairStatus::kDamagedManifest;
    case PackStatus::kUnreadable:
    case PackStatus::kOpened:
      break;
  }
  return RepairStatus::kSourceUnreadable;
}

RepairStatus UnusableStatus(SourceCheck::Unusable unusable) {
  switch (unusable) {
    case SourceCheck::Unusable::kNoMirror:
      return RepairStatus::kNoMirror;
    case SourceCheck::Unusable::kMirrorList:
      return RepairStatus::kMirrorListUnusable;
    case SourceCheck::Unusable::kNo:
    case SourceCheck::Unusable::kUnreadable:
      break;
  }
  return RepairStatus::kSourceUnreadable;
}

// The final verification. The files repair dealt with are read again; every other entry matched
// moments ago and repair writes nothing else, so its result stands: reading the whole
// installation again would double the cost of repairing a few files of a large game. Its files
// count every entry, its bytes every byte both checks read.
verify::Verification VerifyAgain(const platform::NativePath& game_directory,
                                 const verify::Verification& before, unsigned workers) {
  catalogue::Catalogue dealt_with;
  for (const verify::Problem& problem : before.report.problems) {
    dealt_with.emplace(problem.path, problem.expected);
  }
  verify::VerifyObserver unheard;
  const verify::VerifyReport again =
      verify::VerifyEntries(game_directory, dealt_with, &unheard, workers);
  verify::Verification after = before;
  after.marker_written = false;  // the first check wrote it; this one writes nothing
  after.report.problems = again.problems;
  after.report.bytes += again.bytes;
  return after;
}

// Deals with every problem the first verification found, one after another on this thread (the
// observer's calls with them): result's files and backup folder.
void RepairEach(const platform::NativePath& game_directory, const RepairSource& source,
                const RepairOptions& options, RepairResult* result) {
  // Every write of the run is made inside this held folder (or the backup folder): a link
  // swapped in below it meanwhile fails that one file.
  platform::Error game_error;
  const platform::Folder game = platform::OpenFolder(game_directory, &game_error);
  BackupFolder backups(game, kBackupFolderName, options.backup_root);
  RepairObserver unheard;
  RunWrites run;
  run.backups = &backups;
  run.observer = options.observer != nullptr && !options.dry_run ? options.observer : &unheard;
  const std::vector<verify::Problem>& problems = result->before.report.problems;
  // The total only for an observer that hears it: a server's source asks each size for it.
  std::uint64_t bytes = 0;
  if (run.observer != &unheard) {
    for (const verify::Problem& problem : problems) bytes += source.CandidateSize(problem.path);
  }
  run.observer->OnStart(problems.size(), bytes);
  const catalogue::Sha256List* list = result->before.sha256_list.get();
  for (const verify::Problem& problem : problems) {
    result->files.push_back(game ? RepairOne(game, problem, source, list, options, &run)
                                 : CannotEnter(problem, source, game_error));
    run.observer->OnFileDone(result->files.back());
  }
  result->backup_folder = backups.folder();
}

}  // namespace

RepairResult RepairInstallation(const platform::NativePath& game_directory,
                                const verify::CatalogueSearch& catalogues,
                                const verify::VersionTable& versions, RepairSource& source,
                                const RepairOptions& options) {
  RepairResult result;
  verify::VerifyOptions verify_options;
  verify_options.workers = options.workers;
  if (options.dry_run) verify_options.marker_writing = verify::MarkerWriting::kLeave;
  result.before =
      verify::VerifyInstallation(game_directory, catalogues, versions, verify_options, nullptr);
  if (result.before.status != verify::VerifyStatus::kChecked) {
    result.status = RepairStatus::kCannotCheck;
    return result;
  }
  if (result.before.ok()) return result;
  const catalogue::Sha256List* list = result.before.sha256_list.get();
  if (list == nullptr && source.IsPack() && !options.trust_pack) {
    result.status = RepairStatus::kPackWithoutSha256List;
    return result;
  }
  result.crc32_only = list == nullptr;
  SourceCheck check = source.Check(result.before);
  result.refused = std::move(check.refused);
  if (check.unusable != SourceCheck::Unusable::kNo) {
    result.status = UnusableStatus(check.unusable);
    result.source_error = std::move(check.error);
    return result;
  }
  if (check.other_release) {
    result.status = RepairStatus::kPackForOtherRelease;
    return result;
  }
  RepairEach(game_directory, source, options, &result);
  if (!options.dry_run) result.after = VerifyAgain(game_directory, result.before, options.workers);
  return result;
}

RepairResult RepairFromFolder(const platform::NativePath& game_directory,
                              const verify::CatalogueSearch& catalogues,
                              const verify::VersionTable& versions,
                              const platform::NativePath& source_folder,
                              const RepairOptions& options) {
  if (platform::KindOf(source_folder) != platform::PathKind::kDirectory) {
    RepairResult result;
    result.status = RepairStatus::kSourceNotFolder;
    return result;
  }
  FolderSource source(source_folder);
  return RepairInstallation(game_directory, catalogues, versions, source, options);
}

RepairResult RepairFrom(const platform::NativePath& game_directory,
                        const verify::CatalogueSearch& catalogues,
                        const verify::VersionTable& versions, const platform::NativePath& source,
                        const RepairOptions& options) {
  if (platform::KindOf(source) != platform::PathKind::kRegular) {
    return RepairFromFolder(game_directory, catalogues, versions, source, options);
  }
  PackOpening opening;
  std::unique_ptr<PackSource> pack = PackSource::Open(source, &opening);
  if (!pack) {
    RepairResult result;
    result.status = PackStatusToRepair(opening.status);
    result.source_error = opening.error;
    return result;
  }
  RepairResult result = RepairInstallation(game_directory, catalogues, versions, *pack, options);
  result.pack_release = pack->manifest().release;
  return result;
}

}  // namespace repair
