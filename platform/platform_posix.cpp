// POSIX implementation of the platform services.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

std::string ErrorText(ErrorCode error) { return std::strerror(error); }

namespace {

// Opens an existing file for reading. Only regular files qualify: a FIFO would block the caller
// until some writer came, and a device or directory is no file of an installation.
std::FILE* OpenForReading(const NativePath& path, ErrorCode* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // larger read-ahead for whole-file reads
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    *error = errno;
    close(fd);
  }
  return file;
}

}  // namespace

std::FILE* OpenFile(const NativePath& path, const char* mode, ErrorCode* error) {
  ErrorCode injected = 0;
  if (Faults().fail_open && Faults().fail_open(path, &injected)) {
    *error = injected;
    return nullptr;
  }
  if (mode[0] == 'r') return OpenForReading(path, error);
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) *error = errno;
  return file;
}

std::FILE* OpenShared(const NativePath& path, ErrorCode* error) {
  return OpenFile(path, "rb", error);  // POSIX never locks a file against other writers
}

std::int64_t FileSize(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::int64_t PathSize(const NativePath& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

PathKind KindOf(const NativePath& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

ErrorCode ReplaceFile(const NativePath& from, const NativePath& to) {
  ErrorCode injected = 0;
  if (Faults().fail_replace && Faults().fail_replace(from, &injected)) return injected;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

ErrorCode RemoveFile(const NativePath& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

ErrorCode FlushToDisk(std::FILE* file) {
  // A device or pipe cannot be synced (EINVAL); there is nothing to lose in that case.
  if (fsync(fileno(file)) != 0 && errno != EINVAL) return errno;
  return 0;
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
                   const std::function<void(const DirectoryEntry&)>& visit) {
  if (Faults().fail_list && Faults().fail_list(directory)) return false;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return false;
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

}  // namespace platform
