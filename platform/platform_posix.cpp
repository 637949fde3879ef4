// POSIX back end of the platform services.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/data_directories.h"
#include "platform/https_url.h"
#include "platform/platform.h"

namespace platform {

std::vector<std::string> CommandLineUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

NativePath CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

NativePath backend::ProgramDirectory() {
  // Linux names the running program's file here, links resolved; other systems have no such
  // entry, and the program's folder is then not known.
  std::vector<char> buffer(4096);
  ssize_t length = 0;
  while ((length = readlink("/proc/self/exe", buffer.data(), buffer.size())) >= 0 &&
         static_cast<std::size_t>(length) == buffer.size()) {
    buffer.resize(buffer.size() * 2);  // possibly cut off: ask again with room to spare
  }
  if (length <= 0) return {};
  const NativePath program(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == NativePath::npos) return {};
  return slash == 0 ? NativePath("/") : program.substr(0, slash);
}

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<NativePath> DataDirectories() {
  return XdgDataDirectories(Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"), Variable("HOME"));
}

NativePath UnityPlayerDataRoot() {
  const std::string config_home = XdgConfigHome(Variable("XDG_CONFIG_HOME"), Variable("HOME"));
  if (config_home.empty()) return {};
  return config_home + "/unity3d";
}

std::string ErrorText(ErrorCode error) {
  if (const char* text = TransferErrorText(error); text != nullptr) return text;
  return std::strerror(error);
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int StderrColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool StderrTakesEscapes() {
  const char* term = std::getenv("TERM");
  return StderrIsTerminal() && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void ReportWriteErrorsAsErrors() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// A file to remove on an interrupt: name inside the folder held as folder (AT_FDCWD: a path).
// Made before it is registered, so that the handler only reads memory and calls unlinkat, both
// safe in a signal handler.
struct Cleanup {
  int folder = AT_FDCWD;
  char* name = nullptr;
};

// A fixed set of slots, as writes nest: a game file's temporary stays while its backup is copied.
constexpr int kCleanupSlots = 8;
std::atomic<Cleanup*> g_interrupt_cleanups[kCleanupSlots];

extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  for (std::atomic<Cleanup*>& slot : g_interrupt_cleanups) {
    if (const Cleanup* cleanup = slot.load()) unlinkat(cleanup->folder, cleanup->name, 0);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // delivered, now with its default action, when the handler returns
}

// Every signal whose default action ends the process and that a handler can catch.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPOLL
  signals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) signals.push_back(real_time);
#endif
  return signals;
}

}  // namespace

// Only signals left at their default: an ignored SIGPIPE or SIGXFSZ (ReportWriteErrorsAsErrors),
// a SIGHUP ignored under nohup, or a handler of someone else's stays as it is.
void RemoveTemporaryFilesOnInterrupt() {
  for (int signal_number : EndingSignals()) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

std::int64_t PathSize(const NativePath& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::int64_t ModificationTime(const NativePath& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosecondsPerSecond +
         info.st_mtim.tv_nsec;
}

PathKind KindOf(const NativePath& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

Error RemoveFile(const NativePath& path) {
  return Error(unlink(path.c_str()) == 0 ? 0 : errno, path);
}

namespace backend {
namespace {

// A C stream over fd, or nullptr with the descriptor closed.
std::FILE* StreamOf(int fd, const char* mode, ErrorCode* error) {
  std::FILE* stream = fdopen(fd, mode);
  if (stream == nullptr) {
    *error = errno;
    close(fd);
  }
  return stream;
}

// Only regular files qualify: a FIFO would block the caller until some writer came, and a device
// or directory is no file of an installation. A descriptor with *info filled in, or -1.
int OpenRegularFile(const NativePath& path, struct stat* info, ErrorCode* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    *error = S_ISDIR(info->st_mode) ? EISDIR : ENXIO;
    close(fd);
    return -1;
  }
  // Blocking reads from here on. Of the flags F_SETFL changes, open set only O_NONBLOCK, so
  // setting none clears it without first asking for them (one system call a file fewer).
  fcntl(fd, F_SETFL, 0);
  return fd;
}

}  // namespace

std::FILE* OpenForReading(const NativePath& path, ErrorCode* error) {
  struct stat info {};
  const int fd = OpenRegularFile(path, &info, error);
  if (fd < 0) return nullptr;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // larger read-ahead for whole-file reads
  return StreamOf(fd, "rb", error);
}

std::FILE* OpenForChunks(const NativePath& path, std::size_t chunk_bytes, std::int64_t* size,
                         ErrorCode* error) {
  struct stat info {};
  const int fd = OpenRegularFile(path, &info, error);
  if (fd < 0) return nullptr;
  // A file one read takes whole gains nothing from a larger read-ahead.
  if (static_cast<std::uint64_t>(info.st_size) > chunk_bytes) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  std::FILE* stream = StreamOf(fd, "rb", error);
  if (stream == nullptr) return nullptr;
  // Unbuffered: every read goes straight into the caller's chunk, and the stream never asks the
  // system for a block size nor allocates a buffer.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *size = static_cast<std::int64_t>(info.st_size);
  return stream;
}

// POSIX never locks a file against other writers.
std::FILE* OpenShared(const NativePath& path, ErrorCode* error) {
  return OpenForReading(path, error);
}

// No O_NONBLOCK: a pipe the user named is waited on until its writer comes (Ctrl-C still ends
// the wait). O_NOCTTY: a terminal named here must not become the controlling one.
std::FILE* OpenNamedInput(const NativePath& path, ErrorCode* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  struct stat info {};
  const bool readable = fstat(fd, &info) == 0 &&
                        (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
  if (!readable) {
    *error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    close(fd);
    return nullptr;
  }
  if (S_ISREG(info.st_mode)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return StreamOf(fd, "rb", error);
}

std::FILE* CreateForWriting(const NativePath& path, ErrorCode* error) {
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  if (stream == nullptr) *error = errno;
  return stream;
}

namespace {

std::FILE* Duplicate(int standard_fd, const char* mode, ErrorCode* error) {
  const int fd = fcntl(standard_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return StreamOf(fd, mode, error);
}

}  // namespace

std::FILE* DuplicateStandardInput(ErrorCode* error) { return Duplicate(STDIN_FILENO, "rb", error); }

std::FILE* DuplicateStandardOutput(ErrorCode* error) {
  return Duplicate(STDOUT_FILENO, "wb", error);
}

std::FILE* CreateExclusive(const NativePath& path, ErrorCode* error) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return StreamOf(fd, "wb", error);
}

// O_NONBLOCK: a pipe without a reader fails at once (ENXIO) instead of waiting for one. Writes
// then block as usual, so that a slow reader is waited for rather than refused.
std::FILE* OpenInPlace(const NativePath& path, ErrorCode* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return StreamOf(fd, "wb", error);
}

std::FILE* CreateUnnamed(const NativePath& directory, ErrorCode* error) {
#ifdef O_TMPFILE
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return StreamOf(fd, "wb", error);
#else
  (void)directory;
  *error = EOPNOTSUPP;
  return nullptr;
#endif
}

namespace {

// Gives the open unnamed file fd a name: through /proc, which any user may; without /proc only a
// privileged process may link a descriptor itself.
ErrorCode LinkDescriptor(int fd, const NativePath& name) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const ErrorCode error = errno;
#ifdef AT_EMPTY_PATH
  if (error == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
#endif
  return error;
}

}  // namespace

ErrorCode LinkAndRename(std::FILE* unnamed, const NativePath& temporary, const NativePath& target,
                        bool* linked) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  ErrorCode error = LinkDescriptor(fileno(unnamed), temporary);
  *linked = error == 0;
  if (*linked && std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

ErrorCode ReserveSize(std::FILE* file, std::int64_t size) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(limit.rlim_cur)) {
    return EFBIG;  // checked first: going over it would raise SIGXFSZ
  }
  const int fd = fileno(file);
  struct stat before {};
  if (fstat(fd, &before) != 0) return errno;
  if (size == 0) return 0;
  // Where the file system cannot allocate, the C library writes zeros into the holes and past the
  // end: the old bytes are kept, and the length is put back below on failure.
  const int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
  // A file system that can neither allocate nor be filled so cannot tell: write and see.
  if (error == 0 || error == EINVAL || error == EOPNOTSUPP) return 0;
  struct stat after {};
  if (fstat(fd, &after) == 0 && after.st_size != before.st_size) {
    // Shrinking back to a length the file had cannot fail for want of room; the reason the
    // reservation failed is the one to report either way.
    [[maybe_unused]] const int restored = ftruncate(fd, before.st_size);
  }
  return error;
}

ErrorCode EndAtPosition(std::FILE* file) {
  if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
  const off_t end = ftello(file);
  if (end < 0) return errno;
  return ftruncate(fileno(file), end) == 0 ? 0 : errno;
}

bool ContinuesCharacter(NativeChar unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}

std::pair<NativePath, NativePath> SplitDirectory(const NativePath& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == NativePath::npos) return {NativePath(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

NativePath FollowLinks(const NativePath& path, ErrorCode* error) {
  NativePath current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) *error = errno;
      return current;
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return current;
    }
    const NativePath text(target.data(), static_cast<std::size_t>(length));
    if (text[0] == '/') {
      current = text;
    } else {
      current = SplitDirectory(current).first.append(text);
    }
  }
  *error = ELOOP;
  return current;
}

PathKind KindOfName(const NativePath& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

void CopyPermissions(const NativePath& model, std::FILE* file) {
  struct stat info {};
  if (stat(model.c_str(), &info) == 0) fchmod(fileno(file), info.st_mode & 07777);
}

void SyncDirectory(const NativePath& directory) {
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int AddInterruptCleanup(const Folder* folder, const NativePath& name) {
  auto* cleanup = new Cleanup{folder != nullptr ? static_cast<int>(folder->handle()) : AT_FDCWD,
                              strdup(name.c_str())};
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    Cleanup* empty = nullptr;
    if (g_interrupt_cleanups[slot].compare_exchange_strong(empty, cleanup)) return slot;
  }
  std::free(cleanup->name);
  delete cleanup;
  return -1;
}

void DropInterruptCleanup(int slot) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  // Held back meanwhile, so that no handler on this thread reads what is freed here.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  Cleanup* cleanup = g_interrupt_cleanups[slot].exchange(nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (cleanup == nullptr) return;
  std::free(cleanup->name);
  delete cleanup;
}

void CloseOffsetReader(void* /*reader*/) {}

std::int64_t SizeOf(std::FILE* stream) {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

// pread leaves the descriptor's offset alone: no second handle is needed.
std::size_t ReadAt(std::FILE* stream, std::atomic<void*>* /*reader*/, void* buffer,
                   std::size_t size, std::int64_t offset, ErrorCode* error) {
  const int fd = fileno(stream);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t count = pread(fd, static_cast<char*>(buffer) + got, size - got,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) *error = errno;
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  return got;
}

ErrorCode SeekTo(std::FILE* stream, std::int64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : errno;
}

ErrorCode FlushToDisk(std::FILE* stream) {
  // A device or pipe cannot be synced (EINVAL); there is nothing to lose in that case.
  if (fsync(fileno(stream)) != 0 && errno != EINVAL) return errno;
  return 0;
}

void StartWriteBack(std::FILE* stream) {
#ifdef __linux__
  // The whole file's dirty pages queued for writing; the call does not wait for them.
  sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)stream;
#endif
}

ErrorCode RenameOver(const NativePath& from, const NativePath& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsLink(const NativePath& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

ErrorCode MakeDirectory(const NativePath& path) {
  return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;  // the umask decides, as for any new folder
}

ErrorCode RemoveEmptyFolder(const NativePath& path) { return rmdir(path.c_str()) == 0 ? 0 : errno; }

ErrorCode HardLink(const NativePath& existing, const NativePath& link) {
  // Flags 0: a link at existing is not followed, though nothing here should be one.
  return linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, link.c_str(), 0) == 0 ? 0 : errno;
}

ErrorCode RenameIntoPlace(const NativePath& from, const NativePath& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno == ETXTBSY ? EBUSY : errno;
}

namespace {

// Classifies an entry whose type readdir did not give, or a link, by asking the file system.
void ClassifyByStat(const NativePath& full, DirectoryEntry* entry) {
  struct stat link_info {};
  if (lstat(full.c_str(), &link_info) != 0) return;
  if (S_ISDIR(link_info.st_mode)) {
    entry->is_directory = true;
  } else if (S_ISLNK(link_info.st_mode)) {
    struct stat target {};
    entry->is_link_to_directory = stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  }
}

}  // namespace

bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, ErrorCode* error) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    *error = errno;
    return false;
  }
  DirectoryEntry entry;
  while (dirent* raw = readdir(listing)) {
    if (std::strcmp(raw->d_name, ".") == 0 || std::strcmp(raw->d_name, "..") == 0) continue;
    entry.name = raw->d_name;
    entry.is_directory = raw->d_type == DT_DIR;
    entry.is_link_to_directory = false;
    if (raw->d_type == DT_UNKNOWN || raw->d_type == DT_LNK) {
      ClassifyByStat(directory + "/" + entry.name, &entry);
    }
    visit(entry);
  }
  closedir(listing);
  return true;
}

}  // namespace backend

namespace {

// Whether someone other than this user and root owns what info describes, or may write it.
FileTrust TrustOfStat(const struct stat& info, bool folder) {
  const uid_t me = geteuid();
  if (info.st_uid != me && info.st_uid != 0) {
    return folder ? FileTrust::kFolderOtherOwner : FileTrust::kOtherOwner;
  }
  // A group write bit for the user's own group is the usual umask 002 of a private group, not a
  // door for others. In a sticky folder only a file's owner (or root) may rename or remove it.
  const bool group_of_others_may_write = (info.st_mode & S_IWGRP) != 0 && info.st_gid != getegid();
  const bool others_may_write = group_of_others_may_write || (info.st_mode & S_IWOTH) != 0;
  if (others_may_write && !(folder && (info.st_mode & S_ISVTX) != 0)) {
    return folder ? FileTrust::kFolderWritableByOthers : FileTrust::kWritableByOthers;
  }
  return FileTrust::kTrusted;
}

}  // namespace

namespace {

FileTrust TrustOfFolderOf(const NativePath& path) {
  const NativePath folder = backend::SplitDirectory(path).first;
  struct stat info {};
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return FileTrust::kTrusted;
  return TrustOfStat(info, true);
}

}  // namespace

// A link is judged as what it leads to and where that lies, and as a name of its own: a link
// another user owns could be pointed elsewhere between this check and the read.
FileTrust TrustOf(const NativePath& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return FileTrust::kTrusted;
  const bool link = S_ISLNK(info.st_mode);
  if (link && info.st_uid != geteuid() && info.st_uid != 0) return FileTrust::kOtherOwner;
  if (stat(path.c_str(), &info) != 0) return FileTrust::kTrusted;
  if (const FileTrust file = TrustOfStat(info, false); file != FileTrust::kTrusted) return file;
  if (const FileTrust folder = TrustOfFolderOf(path); folder != FileTrust::kTrusted) return folder;
  if (!link) return FileTrust::kTrusted;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return FileTrust::kTrusted;
  const NativePath target = real;
  std::free(real);
  return TrustOfFolderOf(target);
}

// The kernel's own answer for the effective user, which lets root pass permission bits as the
// write will, and still says EROFS for a read-only file system.
Error CheckFolderWritable(const NativePath& folder) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return Error(errno, folder);
  return Error(KindOf(folder) == PathKind::kDirectory ? 0 : ENOTDIR, folder);
}

// A rename needs no write permission on the file itself: only what forbids any change to it
// (immutable, append-only: EPERM; a read-only file system) stops it.
Error CheckReplaceable(const NativePath& file) {
  if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return Error();
  const ErrorCode error = errno;
  return Error(error == EPERM || error == EROFS ? error : 0, file);
}

}  // namespace platform
