// Repairing an installation from a good copy: the plan from a verification, each file replaced
// safely, the verification again.
#include "repair/repair.h"

#include <cerrno>

#include "repair/backup.h"
#include "repair/copying.h"
#include "repair/pack_source.h"
#include "verify/verify.h"

namespace repair {
namespace {

bool IsAbsent(platform::ErrorCode error) { return error == ENOENT || error == ENOTDIR; }

void Fail(FileRepair* file, RepairFailure failure, platform::Error error = {}) {
  file->outcome = RepairOutcome::kFailed;
  file->failure = failure;
  file->error = std::move(error);
}

// Whether the way to key's file below game_directory may be written through: every folder on it
// that exists is a real folder (no link, no file), and the file itself is no link and no folder.
// Missing folders are fine; they are made later, below the game folder only. Fails *file when
// not, and returns false.
bool WayIsSafe(const platform::NativePath& game_directory, const platform::NativePath& target,
               FileRepair* file) {
  const std::u16string& key = file->key;
  for (std::size_t slash = key.find(u'/', 1); slash != std::u16string::npos;
       slash = key.find(u'/', slash + 1)) {
    const platform::NativePath folder = *verify::EntryPath(game_directory, key.substr(0, slash));
    if (platform::IsLink(folder)) {
      Fail(file, RepairFailure::kLink, platform::Error(ELOOP, folder));
      return false;
    }
    const platform::PathKind kind = platform::KindOf(folder);
    if (kind == platform::PathKind::kNone) break;  // the rest is missing too
    if (kind != platform::PathKind::kDirectory) {
      Fail(file, RepairFailure::kNotAFolder, platform::Error(ENOTDIR, folder));
      return false;
    }
  }
  if (platform::IsLink(target)) {
    Fail(file, RepairFailure::kLink, platform::Error(ELOOP, target));
    return false;
  }
  const platform::PathKind kind = platform::KindOf(target);
  if (kind == platform::PathKind::kDirectory || kind == platform::PathKind::kOther) {
    Fail(file, RepairFailure::kNotAFile,
         platform::Error(kind == platform::PathKind::kDirectory ? EISDIR : ENXIO, target));
    return false;
  }
  return true;
}

// Opens the source's candidate; nullptr when there is none (kNoSource) or it cannot be opened
// (kFailed), *file saying which.
std::unique_ptr<diagnose::ByteSource> OpenCandidate(const RepairSource& source, FileRepair* file) {
  platform::Error error;
  std::unique_ptr<diagnose::ByteSource> candidate = source.OpenCandidate(file->key, &error);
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
void Plan(diagnose::ByteSource& candidate, FileRepair* file) {
  const CopyResult read = CrcOfBytes(candidate, DigestsFor(*file));
  if (!read.read_error.ok()) {
    Fail(file, RepairFailure::kSourceUnreadable, read.read_error);
  } else if (IsTheRelease(read, file)) {
    file->outcome = RepairOutcome::kWouldRepair;
  }
}

// What went wrong while the new copy was made, checked and put in place, found by the step
// that stopped it.
struct Replacing {
  CopyResult copy;
  platform::ErrorCode read_back = 0;
  platform::Error backup;
  bool source_differs = false;
};

void Replace(diagnose::ByteSource& candidate, const platform::NativePath& target,
             BackupFolder* backups, FileRepair* file) {
  const bool old_file_there = platform::KindOf(target) == platform::PathKind::kRegular;
  Replacing state;
  const platform::WriteResult written = platform::ReplaceCheckedFile(
      target,
      [&](platform::File& out) {
        state.copy = CopyWithCrc(candidate, out, DigestsFor(*file));
        if (!state.copy.read_error.ok()) return state.copy.read_error.code();
        return state.copy.write_error;
      },
      [&](const platform::NativePath& temporary) -> platform::ErrorCode {
        if (!IsTheRelease(state.copy, file)) {
          state.source_differs = true;
          return EIO;
        }
        state.read_back =
            ReadsBackAs(temporary, file->expected, state.copy.size, file->expected_sha256);
        if (state.read_back != 0) return state.read_back;
        if (old_file_there) state.backup = backups->Keep(file->key, target, &file->backup);
        return state.backup.code();
      });
  if (written.status == platform::WriteStatus::kOk) {
    file->outcome = RepairOutcome::kRepaired;
  } else if (!state.copy.read_error.ok()) {
    Fail(file, RepairFailure::kSourceUnreadable, state.copy.read_error);
  } else if (state.source_differs) {
    // IsTheRelease said how.
  } else if (state.read_back != 0) {
    Fail(file, RepairFailure::kReadBackFailed, platform::Error(state.read_back, target));
  } else if (!state.backup.ok()) {
    Fail(file, RepairFailure::kBackupFailed, state.backup);
  } else if (written.status == platform::WriteStatus::kReplaceFailed) {
    Fail(file, written.error == EBUSY ? RepairFailure::kInUse : RepairFailure::kReplaceFailed,
         platform::Error(written.error, target));
  } else if (written.status == platform::WriteStatus::kCannotCreate && written.error == ELOOP) {
    Fail(file, RepairFailure::kLink, platform::Error(ELOOP, target));
  } else {
    Fail(file, RepairFailure::kWriteFailed, platform::Error(written.error, target));
  }
}

FileRepair RepairOne(const platform::NativePath& game_directory, const verify::Problem& problem,
                     const RepairSource& source, const catalogue::Sha256List* list,
                     const RepairOptions& options, BackupFolder* backups) {
  FileRepair file;
  file.key = problem.path;
  file.problem = problem.kind;
  file.expected = problem.expected;
  file.source = source.Where(problem.path);
  const std::optional<platform::NativePath> target =
      verify::EntryPath(game_directory, problem.path);
  if (!target) {
    Fail(&file, RepairFailure::kNotAKey);
    return file;
  }
  if (!WayIsSafe(game_directory, *target, &file)) return file;
  if (list != nullptr) {
    file.expected_sha256 = list->Find(file.key);
    if (!file.expected_sha256) {
      Fail(&file, RepairFailure::kNotInSha256List);
      return file;
    }
  }
  const std::unique_ptr<diagnose::ByteSource> candidate = OpenCandidate(source, &file);
  if (!candidate) return file;
  if (options.dry_run) {
    Plan(*candidate, &file);
    return file;
  }
  std::vector<platform::NativePath> made;
  if (platform::Error error = MakeFoldersOf(game_directory, file.key, &made); !error.ok()) {
    Fail(&file, RepairFailure::kCannotCreateFolder, error);
  } else {
    Replace(*candidate, *target, backups, &file);
  }
  if (file.outcome != RepairOutcome::kRepaired) RemoveFoldersMade(made);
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
  if (check.other_release) {
    result.status = RepairStatus::kPackForOtherRelease;
    return result;
  }
  BackupFolder backups(options.backup_root.empty()
                           ? game_directory + TAVRIN_NATIVE("/") + kBackupFolderName
                           : options.backup_root);
  for (const verify::Problem& problem : result.before.report.problems) {
    result.files.push_back(RepairOne(game_directory, problem, source, list, options, &backups));
  }
  result.backup_folder = backups.folder();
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
