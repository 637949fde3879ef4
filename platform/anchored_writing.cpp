// Writing files inside a folder held open: the temporary (unnamed where the system has such files,
// else of one recognisable name form, held locked), its check, its placing, and the removal of
// what an ended run left.
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kMaxNameUnits = 255;
constexpr std::size_t kRandomUnits = 12;
const NativeChar kMark[] = TAVRIN_NATIVE(".tavrin-doctor-");
const NativeChar kEnd[] = TAVRIN_NATIVE(".tmp");
constexpr std::size_t kMarkUnits = sizeof kMark / sizeof kMark[0] - 1;
constexpr std::size_t kEndUnits = sizeof kEnd / sizeof kEnd[0] - 1;
// ".", the name, the mark, the random part, ".tmp".
constexpr std::size_t kRoomForName = kMaxNameUnits - (1 + kMarkUnits + kRandomUnits + kEndUnits);

NativePath NamePart(const NativePath& name) {
  if (name.size() <= kRoomForName) return name;
  std::size_t cut = kRoomForName;
  while (cut > 0 && backend::ContinuesCharacter(name[cut])) --cut;
  return name.substr(0, cut);
}

bool IsRandomUnit(NativeChar unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'v');
}

// Whether a hook wants the call to fail; *error gets its error only then.
template <typename Hook, typename... Args>
bool Injected(const Hook& hook, ErrorCode* error, const Args&... args) {
  ErrorCode injected = 0;
  if (!hook || !hook(args..., &injected)) return false;
  *error = injected;
  return true;
}

WriteOutcome Failed(WriteStatus status, ErrorCode error) { return WriteOutcome{status, error}; }

// The temporary a file is written into inside a held folder, until it is put in place: unnamed
// where the system allows, else named TemporaryFileName(target), locked, and removed when it goes
// away unplaced or when a signal ends the process.
class HeldTemporary {
 public:
  HeldTemporary(const Folder& folder, const NativePath& target) : m_folder(folder) {
    if (!Injected(Faults().fail_unnamed, &m_error) &&
        !Injected(Faults().fail_open, &m_error, folder.PathOf(TemporaryFileName(target)))) {
      m_file = FileFactory::Adopt(backend::CreateUnnamedIn(folder, &m_error));
      if (m_file) m_readable = backend::ReadablePathOf(FileFactory::StreamOf(m_file));
      if (m_readable.empty()) m_file = File();  // unread, it could not be checked
    }
    if (!m_file) CreateNamed(target);
  }
  ~HeldTemporary() {
    Unguard();
    if (!m_name.empty() && !m_placed) {
      m_file = File();
      backend::RemoveChildFile(m_folder, m_name);
    }
    backend::DropInterruptCleanup(m_slot);
  }
  HeldTemporary(const HeldTemporary&) = delete;
  HeldTemporary& operator=(const HeldTemporary&) = delete;

  File* file() { return m_file ? &m_file : nullptr; }
  ErrorCode error() const { return m_error; }

  // Everything written on the disk; a named one closed where the system reads and renames only
  // closed files. 0 or the error.
  ErrorCode Finish() {
    if (m_name.empty() || !backend::ClosesBeforeRename()) return m_file.Commit().code();
    const ErrorCode error = m_file.CommitAndClose().code();
    if (error == 0) m_guard = backend::GuardAgainstRemoval(m_folder, m_name);
    return error;
  }

  // A path that reads what was written.
  NativePath ReadablePath() const {
    return m_readable.empty() ? m_folder.PathOf(m_name) : m_readable;
  }

  ErrorCode PlaceOver(const NativePath& target);
  ErrorCode PlaceAsNew(const NativePath& target);

 private:
  void CreateNamed(const NativePath& target);
  // Closes what keeps a closed temporary from removal: the rename or removal comes next.
  void Unguard() {
    backend::ReleaseGuard(m_guard);
    m_guard = -1;
  }

  const Folder& m_folder;
  File m_file;
  NativePath m_name;      // empty while unnamed
  NativePath m_readable;  // a path that reads the open file itself; empty: by its name
  ErrorCode m_error = 0;
  int m_slot = -1;
  std::intptr_t m_guard = -1;
  bool m_placed = false;
};

void HeldTemporary::CreateNamed(const NativePath& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const NativePath name = TemporaryFileName(target);
    m_error = 0;
    if (Injected(Faults().fail_open, &m_error, m_folder.PathOf(name))) return;
    std::FILE* stream = backend::CreateExclusiveIn(m_folder, name, &m_error);
    if (stream == nullptr && m_error == EEXIST) continue;
    if (stream == nullptr) return;
    m_file = FileFactory::Adopt(stream);
    // Another run's clean-up may have removed it before it was locked: then take another name.
    if (!backend::NameIsFile(m_folder, name, stream)) {
      m_file = File();
      continue;
    }
    m_name = name;
    m_slot = backend::AddInterruptCleanup(&m_folder, m_name);
    m_readable = backend::ReadablePathOf(stream);
    return;
  }
  if (m_error == 0) m_error = EEXIST;
}

ErrorCode HeldTemporary::PlaceOver(const NativePath& target) {
  ErrorCode error = 0;
  if (!m_name.empty()) {
    if (Injected(Faults().fail_rename, &error, m_folder.PathOf(m_name))) return error;
    if (backend::ClosesBeforeRename()) m_file = File();
    Unguard();
    error = backend::RenameWithin(m_folder, m_name, target);
    m_placed = error == 0;
    return error;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const NativePath name = TemporaryFileName(target);
    if (Injected(Faults().fail_rename, &error, m_folder.PathOf(name))) return error;
    bool linked = false;
    const int slot = backend::AddInterruptCleanup(&m_folder, name);
    error = backend::NameAndRenameWithin(FileFactory::StreamOf(m_file), m_folder, name, target,
                                         &linked);
    backend::DropInterruptCleanup(slot);
    if (error != EEXIST || linked) break;
  }
  m_placed = error == 0;
  return error;
}

ErrorCode HeldTemporary::PlaceAsNew(const NativePath& target) {
  ErrorCode error = 0;
  if (m_name.empty()) {
    if (Injected(Faults().fail_rename, &error, m_folder.PathOf(target))) return error;
    error = backend::NameUnnamed(FileFactory::StreamOf(m_file), m_folder, target);
    m_placed = error == 0;
    return error;
  }
  if (Injected(Faults().fail_rename, &error, m_folder.PathOf(m_name))) return error;
  if (backend::ClosesBeforeRename()) m_file = File();
  Unguard();
  // A second name never replaces one; the temporary's own is removed when this goes away.
  error = backend::LinkWithin(m_folder, m_name, m_folder, target);
  if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
    // No hard links here (FAT): a rename, once nothing has the name.
    if (backend::KindOfChild(m_folder, target) != ChildKind::kNone) return EEXIST;
    error = backend::RenameWithin(m_folder, m_name, target);
    m_placed = error == 0;
  }
  return error;
}

// 0 when target inside folder may be replaced: nothing there, or a regular file.
ErrorCode ReplaceableKind(ChildKind kind) {
  switch (kind) {
    case ChildKind::kNone:
    case ChildKind::kRegular:
      return 0;
    case ChildKind::kLink:
      return ELOOP;
    case ChildKind::kDirectory:
      return EISDIR;
    case ChildKind::kOther:
      break;
  }
  return ENXIO;
}

// Writes contents into the temporary, finishes it and checks it; 0 or the first error. A way
// that no longer holds stops it before the check (ELOOP): nothing more is done for that file.
ErrorCode WriteAndCheck(HeldTemporary& temporary, const ContentWriter& contents,
                        const TemporaryCheck& check, const WayCheck& way_holds) {
  ErrorCode error = contents(*temporary.file()).code();
  const ErrorCode finished = temporary.Finish();
  if (error == 0) error = finished;
  if (error == 0 && way_holds && !way_holds()) error = ELOOP;
  if (error == 0) error = check(temporary.ReadablePath()).code();
  return error;
}

}  // namespace

NativePath TemporaryFileName(const NativePath& name) {
  return TAVRIN_NATIVE(".") + NamePart(name) + kMark + backend::RandomNameUnits(kRandomUnits) +
         kEnd;
}

bool IsTemporaryFileName(const NativePath& entry, const NativePath& target) {
  constexpr std::size_t kFixed = 1 + kMarkUnits + kRandomUnits + kEndUnits;
  if (entry.size() <= kFixed || entry[0] != '.') return false;
  const std::size_t name_units = entry.size() - kFixed;
  if (entry.compare(entry.size() - kEndUnits, kEndUnits, kEnd) != 0) return false;
  const std::size_t random_at = 1 + name_units + kMarkUnits;
  if (entry.compare(1 + name_units, kMarkUnits, kMark) != 0) return false;
  for (std::size_t i = random_at; i < random_at + kRandomUnits; ++i) {
    if (!IsRandomUnit(entry[i])) return false;
  }
  return target.empty() || entry.compare(1, name_units, NamePart(target)) == 0;
}

int RemoveLeftoverTemporaries(const Folder& folder, const NativePath& target) {
  std::vector<NativePath> leftovers;
  backend::ListFolder(folder, [&](const NativePath& name) {
    if (IsTemporaryFileName(name, target)) leftovers.push_back(name);
  });
  int removed = 0;
  for (const NativePath& name : leftovers) {
    if (backend::RemoveIfUnlocked(folder, name)) ++removed;
  }
  return removed;
}

WriteOutcome ReplaceCheckedOutcomeIn(const Folder& folder, const NativePath& name,
                                     const ContentWriter& contents, const TemporaryCheck& check,
                                     const WayCheck& way_holds) {
  if (!backend::IsPlainChildName(name)) return Failed(WriteStatus::kCannotCreate, EINVAL);
  const ChildKind kind = backend::KindOfChild(folder, name);
  if (const ErrorCode refused = ReplaceableKind(kind); refused != 0) {
    return Failed(WriteStatus::kCannotCreate, refused);
  }
  HeldTemporary temporary(folder, name);
  if (temporary.file() == nullptr) return Failed(WriteStatus::kCannotCreate, temporary.error());
  if (kind == ChildKind::kRegular) {
    backend::CopyPermissionsFrom(folder, name, FileFactory::StreamOf(*temporary.file()));
  }
  if (const ErrorCode error = WriteAndCheck(temporary, contents, check, way_holds); error != 0) {
    return Failed(error == ELOOP ? WriteStatus::kCannotCreate : WriteStatus::kWriteFailed, error);
  }
  // Checked again at the last moment: the check may have taken a while.
  if (way_holds && !way_holds()) return Failed(WriteStatus::kCannotCreate, ELOOP);
  if (const ErrorCode error = temporary.PlaceOver(name); error != 0) {
    return Failed(WriteStatus::kReplaceFailed, error);
  }
  backend::SyncFolder(folder);
  return WriteOutcome{};
}

WriteResult ReplaceCheckedFileIn(const Folder& folder, const NativePath& name,
                                 const ContentWriter& contents, const TemporaryCheck& check,
                                 const WayCheck& way_holds) {
  return Named(ReplaceCheckedOutcomeIn(folder, name, contents, check, way_holds),
               folder.PathOf(name));
}

namespace {

WriteOutcome PlaceCheckedOutcomeIn(const Folder& folder, const NativePath& from_name,
                                   const NativePath& name, const TemporaryCheck& check,
                                   const WayCheck& way_holds) {
  if (!backend::IsPlainChildName(name) || !backend::IsPlainChildName(from_name)) {
    return Failed(WriteStatus::kCannotCreate, EINVAL);
  }
  const ChildKind kind = backend::KindOfChild(folder, name);
  if (const ErrorCode refused = ReplaceableKind(kind); refused != 0) {
    return Failed(WriteStatus::kCannotCreate, refused);
  }
  const ChildKind from_kind = backend::KindOfChild(folder, from_name);
  if (from_kind == ChildKind::kNone) return Failed(WriteStatus::kCannotCreate, ENOENT);
  if (const ErrorCode refused = ReplaceableKind(from_kind); refused != 0) {
    return Failed(WriteStatus::kCannotCreate, refused);
  }
  if (kind == ChildKind::kRegular) {
    Error opened;
    File file = OpenChildForReading(folder, from_name, &opened);
    if (!file) return Failed(WriteStatus::kCannotCreate, opened.code());
    backend::CopyPermissionsFrom(folder, name, FileFactory::StreamOf(file));
  }  // closed before the rename: Windows renames no open file
  if (way_holds && !way_holds()) return Failed(WriteStatus::kCannotCreate, ELOOP);
  if (const ErrorCode error = check(folder.PathOf(from_name)).code(); error != 0) {
    return Failed(WriteStatus::kWriteFailed, error);
  }
  // Checked again at the last moment: the check may have taken a while.
  if (way_holds && !way_holds()) return Failed(WriteStatus::kCannotCreate, ELOOP);
  if (const ErrorCode error = backend::RenameWithin(folder, from_name, name); error != 0) {
    return Failed(WriteStatus::kReplaceFailed, error);
  }
  backend::SyncFolder(folder);
  return WriteOutcome{};
}

WriteOutcome CreateNewIn(const Folder& folder, const NativePath& name,
                         const ContentWriter& contents, const TemporaryCheck& check) {
  if (!backend::IsPlainChildName(name)) return Failed(WriteStatus::kCannotCreate, EINVAL);
  if (backend::KindOfChild(folder, name) != ChildKind::kNone) {
    return Failed(WriteStatus::kCannotCreate, EEXIST);
  }
  HeldTemporary temporary(folder, name);
  if (temporary.file() == nullptr) return Failed(WriteStatus::kCannotCreate, temporary.error());
  if (const ErrorCode error = WriteAndCheck(temporary, contents, check, {}); error != 0) {
    return Failed(WriteStatus::kWriteFailed, error);
  }
  if (const ErrorCode error = temporary.PlaceAsNew(name); error != 0) {
    return Failed(error == EEXIST ? WriteStatus::kCannotCreate : WriteStatus::kReplaceFailed,
                  error);
  }
  backend::SyncFolder(folder);
  return WriteOutcome{};
}

}  // namespace

WriteResult PlaceCheckedFileIn(const Folder& folder, const NativePath& from_name,
                               const NativePath& name, const TemporaryCheck& check,
                               const WayCheck& way_holds) {
  return Named(PlaceCheckedOutcomeIn(folder, from_name, name, check, way_holds),
               folder.PathOf(name));
}

WriteResult CreateNewFileIn(const Folder& folder, const NativePath& name,
                            const ContentWriter& contents, const TemporaryCheck& check) {
  return Named(CreateNewIn(folder, name, contents, check), folder.PathOf(name));
}

}  // namespace platform
