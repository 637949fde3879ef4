// POSIX back end of folders held open: every call relative to a held descriptor (openat, mkdirat,
// renameat, linkat, unlinkat), O_NOFOLLOW on the way, O_TMPFILE for unnamed temporaries.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace backend {
namespace {

int Fd(const Folder& folder) { return static_cast<int>(folder.handle()); }

// A C stream over fd, or nullptr with the descriptor closed.
std::FILE* WritingStream(int fd, ErrorCode* error) {
  std::FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    *error = errno;
    close(fd);
  }
  return stream;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name inside folder is the file open as fd.
bool NameIsDescriptor(const Folder& folder, const NativePath& name, int fd) {
  struct stat named {};
  struct stat opened {};
  return fstatat(Fd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &opened) == 0 && SameFile(named, opened);
}

// O_PATH is not enough: the descriptor must list, and anchor the *at calls.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

bool IsPlainChildName(const NativePath& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == NativePath::npos &&
         name.find('\0') == NativePath::npos;
}

std::intptr_t OpenFolder(const NativePath& path, ErrorCode* error) {
  const int fd = open(path.c_str(), kFolderFlags);
  if (fd < 0) *error = errno;
  return fd;
}

std::intptr_t OpenChildFolder(const Folder& parent, const NativePath& name, ErrorCode* error) {
  const int fd = openat(Fd(parent), name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd >= 0) return fd;
  *error = errno;
  // A link is refused with ELOOP; anything else that is no folder with ENOTDIR, as it says.
  if (*error == ENOTDIR && backend::KindOfChild(parent, name) == ChildKind::kLink) *error = ELOOP;
  return -1;
}

void CloseFolder(std::intptr_t handle) { close(static_cast<int>(handle)); }

ChildKind KindOfChild(const Folder& folder, const NativePath& name) {
  struct stat info {};
  if (fstatat(Fd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return ChildKind::kNone;
  if (S_ISREG(info.st_mode)) return ChildKind::kRegular;
  if (S_ISDIR(info.st_mode)) return ChildKind::kDirectory;
  if (S_ISLNK(info.st_mode)) return ChildKind::kLink;
  return ChildKind::kOther;
}

bool ChildIsStill(const Folder& parent, const NativePath& name, const Folder& child) {
  struct stat named {};
  struct stat held {};
  return fstatat(Fd(parent), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(Fd(child), &held) == 0 && S_ISDIR(named.st_mode) && SameFile(named, held);
}

ErrorCode MakeChildFolder(const Folder& parent, const NativePath& name) {
  return mkdirat(Fd(parent), name.c_str(), 0777) == 0 ? 0 : errno;  // the umask decides
}

ErrorCode RemoveChildFolder(const Folder& parent, const NativePath& name) {
  return unlinkat(Fd(parent), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

ErrorCode RemoveChildFile(const Folder& parent, const NativePath& name) {
  return unlinkat(Fd(parent), name.c_str(), 0) == 0 ? 0 : errno;
}

ErrorCode LinkWithin(const Folder& from, const NativePath& from_name, const Folder& to,
                     const NativePath& to_name) {
  // Flags 0: a link at from_name is given the second name itself, never followed.
  return linkat(Fd(from), from_name.c_str(), Fd(to), to_name.c_str(), 0) == 0 ? 0 : errno;
}

ErrorCode RenameWithin(const Folder& folder, const NativePath& from, const NativePath& to) {
  if (renameat(Fd(folder), from.c_str(), Fd(folder), to.c_str()) == 0) return 0;
  return errno == ETXTBSY ? EBUSY : errno;
}

void SyncFolder(const Folder& folder) { fsync(Fd(folder)); }

bool ListFolder(const Folder& folder, const std::function<void(const NativePath& name)>& visit) {
  // A descriptor of its own: closedir closes it, and the held one keeps its place.
  const int fd = openat(Fd(folder), ".", kFolderFlags);
  if (fd < 0) return false;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return false;
  }
  while (dirent* raw = readdir(listing)) {
    if (std::strcmp(raw->d_name, ".") != 0 && std::strcmp(raw->d_name, "..") != 0) {
      visit(raw->d_name);
    }
  }
  closedir(listing);
  return true;
}

std::FILE* CreateUnnamedIn(const Folder& folder, ErrorCode* error) {
#ifdef O_TMPFILE
  const int fd = openat(Fd(folder), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return WritingStream(fd, error);
#else
  (void)folder;
  *error = EOPNOTSUPP;
  return nullptr;
#endif
}

std::FILE* CreateExclusiveIn(const Folder& folder, const NativePath& name, ErrorCode* error) {
  const int fd = openat(Fd(folder), name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  // Another run removes only temporaries nobody holds locked; a file system without locks
  // (EOPNOTSUPP, ENOLCK) leaves it unlocked, as with any advisory lock.
  flock(fd, LOCK_EX | LOCK_NB);
  return WritingStream(fd, error);
}

namespace {

// The regular file name inside folder opened with flags, never through a link; nullptr with
// *error set (ELOOP for a link, EISDIR or ENXIO for what is no regular file).
std::FILE* OpenRegularChild(const Folder& folder, const NativePath& name, int flags,
                            const char* mode, ErrorCode* error) {
  const int fd = openat(Fd(folder), name.c_str(),
                        flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, mode);
  if (stream == nullptr) {
    *error = errno;
    close(fd);
  }
  return stream;
}

}  // namespace

std::FILE* OpenChildForAppending(const Folder& folder, const NativePath& name, ErrorCode* error) {
  std::FILE* stream = OpenRegularChild(folder, name, O_WRONLY | O_CREAT | O_APPEND, "ab", error);
  // One writer at a time: a second run appending to the same download would mix two transfers.
  // A file system without locks (EOPNOTSUPP, ENOLCK) leaves it unlocked, as with any advisory lock.
  if (stream != nullptr && flock(fileno(stream), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    std::fclose(stream);
    *error = EBUSY;
    return nullptr;
  }
  return stream;
}

std::FILE* OpenChildForReading(const Folder& folder, const NativePath& name, ErrorCode* error) {
  return OpenRegularChild(folder, name, O_RDONLY, "rb", error);
}

bool NameIsFile(const Folder& folder, const NativePath& name, std::FILE* file) {
  return NameIsDescriptor(folder, name, fileno(file));
}

NativePath ReadablePathOf(std::FILE* file) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileno(file));
  struct stat named {};
  struct stat opened {};
  // Where /proc is not mounted (or not Linux's), there is no such path.
  if (stat(path, &named) != 0 || fstat(fileno(file), &opened) != 0 || !SameFile(named, opened)) {
    return {};
  }
  return path;
}

bool ClosesBeforeRename() { return false; }

// Never needed: the temporary stays open, and locked, until it is in place.
std::intptr_t GuardAgainstRemoval(const Folder&, const NativePath&) { return -1; }

void ReleaseGuard(std::intptr_t) {}

ErrorCode NameUnnamed(std::FILE* unnamed, const Folder& folder, const NativePath& name) {
  if (std::fflush(unnamed) != 0) return errno != 0 ? errno : EIO;
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fileno(unnamed));
  // Through /proc, which any user may; without /proc only a privileged process may link a
  // descriptor itself.
  if (linkat(AT_FDCWD, proc_path, Fd(folder), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const ErrorCode error = errno;
#ifdef AT_EMPTY_PATH
  if (error == ENOENT &&
      linkat(fileno(unnamed), "", Fd(folder), name.c_str(), AT_EMPTY_PATH) == 0) {
    return 0;
  }
#endif
  return error;
}

ErrorCode NameAndRenameWithin(std::FILE* unnamed, const Folder& folder, const NativePath& temporary,
                              const NativePath& target, bool* linked) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  ErrorCode error = NameUnnamed(unnamed, folder, temporary);
  *linked = error == 0;
  if (*linked) {
    error = RenameWithin(folder, temporary, target);
    if (error != 0) unlinkat(Fd(folder), temporary.c_str(), 0);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

void CopyPermissionsFrom(const Folder& folder, const NativePath& model, std::FILE* file) {
  struct stat info {};
  if (fstatat(Fd(folder), model.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode)) {
    fchmod(fileno(file), info.st_mode & 07777);
  }
}

bool RemoveIfUnlocked(const Folder& folder, const NativePath& name) {
  const int fd =
      openat(Fd(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool removed = false;
  // A live writer holds its temporary locked until it is in place; the lock is kept here until
  // the name is gone, so that no writer can take it meanwhile.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      NameIsDescriptor(folder, name, fd)) {
    removed = unlinkat(Fd(folder), name.c_str(), 0) == 0;
  }
  close(fd);
  return removed;
}

}  // namespace backend
}  // namespace platform
