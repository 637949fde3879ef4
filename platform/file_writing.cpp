// Writing whole files without ever leaving a half-written or misplaced one: the shared logic of
// ReplaceFileContents and CreateNewFile over each system's back end.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A name no other writer is using: the target's name behind a dot, a random part, ".tmp".
NativePath TemporaryName(const NativePath& directory, const NativePath& name) {
  static std::atomic<unsigned> counter{0};
  static const std::uint64_t seed =
      std::random_device()() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937_64 random(seed + counter.fetch_add(1));
  const std::uint64_t value = random();
  NativePath text;
  for (int i = 0; i < 12; ++i) {
    text += static_cast<NativeChar>("0123456789abcdefghijklmnopqrstuv"[(value >> (5 * i)) & 31]);
  }
  return directory + TAVRIN_NATIVE(".") + name + TAVRIN_NATIVE(".") + text + TAVRIN_NATIVE(".tmp");
}

// Removes a temporary file unless it was renamed into place; while it exists, an interrupt
// removes it too.
class TemporaryFile {
 public:
  explicit TemporaryFile(NativePath path) : m_path(std::move(path)) {
    backend::SetInterruptCleanup(&m_path);
  }
  ~TemporaryFile() {
    if (!m_kept) RemoveFile(m_path);
    backend::SetInterruptCleanup(nullptr);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const NativePath& path() const { return m_path; }
  void Keep() { m_kept = true; }

 private:
  NativePath m_path;
  bool m_kept = false;
};

// Writes contents into an open file and finishes it; the first error.
ErrorCode WriteAndClose(File& file, const ContentWriter& contents) {
  const ErrorCode error = contents(file);
  const ErrorCode close_error = file.CommitAndClose();
  return error != 0 ? error : close_error;
}

WriteResult Failed(WriteStatus status, ErrorCode error) { return WriteResult{status, error}; }

WriteResult WriteInPlace(const NativePath& path, const ContentWriter& contents) {
  ErrorCode error = 0;
  if (Faults().fail_open && Faults().fail_open(path, &error)) {
    return Failed(WriteStatus::kCannotCreate, error);
  }
  File file = FileFactory::Adopt(backend::OpenInPlace(path, &error));
  if (!file) return Failed(WriteStatus::kCannotCreate, error);
  error = WriteAndClose(file, contents);
  return error == 0 ? WriteResult{} : Failed(WriteStatus::kWriteFailed, error);
}

// A new exclusive file under a fresh temporary name in directory; closed on failure.
File CreateTemporary(const NativePath& directory, const NativePath& name, NativePath* path,
                     ErrorCode* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = TemporaryName(directory, name);
    *error = 0;
    if (Faults().fail_open && Faults().fail_open(*path, error)) return File();
    File file = FileFactory::Adopt(backend::CreateExclusive(*path, error));
    if (file || *error != EEXIST) return file;
  }
  return File();
}

}  // namespace

WriteResult ReplaceFileContents(const NativePath& target, const ContentWriter& contents) {
  // Through the name as given: /dev/stdout leads to whatever standard output is.
  const PathKind named = KindOf(target);
  if (named == PathKind::kDirectory) return Failed(WriteStatus::kCannotCreate, EISDIR);
  if (named == PathKind::kOther) return WriteInPlace(target, contents);
  ErrorCode error = 0;
  const NativePath real = backend::FollowLinks(target, &error);
  if (error != 0) return Failed(WriteStatus::kCannotCreate, error);
  const PathKind kind = backend::KindOfName(real);
  if (kind == PathKind::kDirectory) return Failed(WriteStatus::kCannotCreate, EISDIR);
  if (kind == PathKind::kOther) return WriteInPlace(real, contents);
  const auto [directory, name] = backend::SplitDirectory(real);
  if (name.empty()) return Failed(WriteStatus::kCannotCreate, EISDIR);

  NativePath temporary_path;
  File file = CreateTemporary(directory, name, &temporary_path, &error);
  if (!file) {
    // A directory we may not write to can still hold a file we may: update that one in place.
    if (kind == PathKind::kRegular && WriteInPlace(real, contents).status == WriteStatus::kOk) {
      return WriteResult{};
    }
    return Failed(WriteStatus::kCannotCreate, error);
  }
  TemporaryFile temporary(temporary_path);
  if (kind == PathKind::kRegular) backend::CopyPermissions(real, FileFactory::StreamOf(file));
  error = WriteAndClose(file, contents);
  if (error != 0) return Failed(WriteStatus::kWriteFailed, error);
  error = RenameOver(temporary.path(), real);
  if (error != 0) return Failed(WriteStatus::kReplaceFailed, error);
  temporary.Keep();
  backend::SyncDirectory(directory);
  return WriteResult{};
}

WriteResult CreateNewFile(const NativePath& target, const ContentWriter& contents) {
  ErrorCode error = 0;
  if (Faults().fail_open && Faults().fail_open(target, &error)) {
    return Failed(WriteStatus::kCannotCreate, error);
  }
  File file = FileFactory::Adopt(backend::CreateExclusive(target, &error));
  if (!file) return Failed(WriteStatus::kCannotCreate, error);
  TemporaryFile unfinished(target);
  error = WriteAndClose(file, contents);
  if (error != 0) return Failed(WriteStatus::kWriteFailed, error);
  unfinished.Keep();
  return WriteResult{};
}

}  // namespace platform
