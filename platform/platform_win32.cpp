// Win32 back end of the platform services: wide paths end to end, errno values out.
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs <windows.h> first
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/backend.h"
#include "platform/https_url.h"
#include "platform/known_folder_win32.h"
#include "platform/path_text.h"
#include "platform/platform.h"

namespace platform {

std::vector<std::string> CommandLineUtf8(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(ToDisplay(NativePath(wide[i])));
  LocalFree(wide);
  return args;
}

namespace {

// Callers compare errno values (ENOENT means "missing"), so Win32 errors are translated.
ErrorCode ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

ErrorCode LastErrno() { return ErrnoOf(GetLastError()); }

HANDLE HandleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

}  // namespace

NativePath CurrentDirectory() {
  // The first call asks for the size (terminating null included); the directory may change
  // between the calls, so ask again until it fits.
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  while (needed != 0) {
    NativePath buffer(needed, L'\0');
    const DWORD written = GetCurrentDirectoryW(needed, buffer.data());
    if (written == 0) break;
    if (written < needed) {
      buffer.resize(written);
      return buffer;
    }
    needed = written;
  }
  return {};
}

NativePath backend::ProgramDirectory() {
  // A name that does not fit comes back cut to the buffer's size (with no terminating null on
  // older systems), so a count that fills the buffer means: ask again with a larger one, up to
  // the longest path the system has.
  constexpr std::size_t kLongestPath = 32768;
  NativePath program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD written =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (written == 0) return {};
    if (written < program.size()) {
      program.resize(written);
      break;
    }
    if (program.size() > kLongestPath) return {};
    program.resize(program.size() * 2);
  }
  const std::size_t separator = program.find_last_of(L"\\/");
  if (separator == NativePath::npos) return {};
  // A drive's root keeps its separator: "C:" alone names the drive's current directory.
  if (separator == 0 || program[separator - 1] == L':') return program.substr(0, separator + 1);
  return program.substr(0, separator);
}

// A Windows program's data is beside it (ProgramDirectory), not in shared data folders.
std::vector<NativePath> DataDirectories() { return {}; }

namespace {

// FOLDERID_LocalAppDataLow, as Windows documents it (KNOWNFOLDERID).
constexpr GUID kLocalAppDataLow = {
    0xa520a1a4, 0x1780, 0x4ff6, {0xbd, 0x18, 0x16, 0x73, 0x43, 0xc5, 0xaf, 0x16}};

}  // namespace

// Where the system does not name it (no known folders before Vista), the folder is where Vista and
// later keep it.
NativePath UnityPlayerDataRoot() {
  NativePath folder = KnownFolder(kLocalAppDataLow);
  if (!folder.empty()) return folder;
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (profile == nullptr || *profile == L'\0') return {};
  return NativePath(profile) + L"\\AppData\\LocalLow";
}

std::string ErrorText(ErrorCode error) {
  if (const char* text = TransferErrorText(error); text != nullptr) return text;
  return std::strerror(error);
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

// Consoles before Windows 10 refuse the mode and would print the sequences as text.
bool StderrTakesEscapes() {
  constexpr DWORD kVirtualTerminalProcessing = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!StderrIsTerminal() || !GetConsoleMode(console, &mode)) return false;
  return (mode & kVirtualTerminalProcessing) != 0 ||
         SetConsoleMode(console, mode | kVirtualTerminalProcessing) != 0;
}

// Windows has no file-size or broken-pipe signals: failed writes already return errors.
void ReportWriteErrorsAsErrors() {}

namespace {

// The temporary files to remove when the console is interrupted: a fixed set, as writes nest (a
// game file's temporary stays while its backup is copied).
constexpr int kCleanupSlots = 8;
std::atomic<wchar_t*> g_interrupt_cleanups[kCleanupSlots];

BOOL WINAPI RemoveTemporaryAndEnd(DWORD) {
  for (std::atomic<wchar_t*>& slot : g_interrupt_cleanups) {
    if (const wchar_t* path = slot.load()) DeleteFileW(path);
  }
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() { SetConsoleCtrlHandler(RemoveTemporaryAndEnd, TRUE); }

std::int64_t PathSize(const NativePath& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return -1;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
  return (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

namespace {

// FILETIME counts 100 ns from 1601; 1970 is 11644473600 seconds later.
std::int64_t NanosecondsSince1970(const FILETIME& time) {
  constexpr std::int64_t kUnitsFrom1601To1970 = 116444736000000000;
  const std::int64_t units =
      (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (units - kUnitsFrom1601To1970) * 100;
}

}  // namespace

// A link's attributes and times are its own: the file it leads to is opened for them.
std::int64_t ModificationTime(const NativePath& path) {
  WIN32_FILE_ATTRIBUTE_DATA named;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &named)) return -1;
  DWORD attributes = named.dwFileAttributes;
  FILETIME written = named.ftLastWriteTime;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    HANDLE target =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(target, &info) != 0;
    CloseHandle(target);
    if (!known) return -1;
    attributes = info.dwFileAttributes;
    written = info.ftLastWriteTime;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return -1;
  return NanosecondsSince1970(written);
}

PathKind KindOf(const NativePath& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // The attributes are the link's own; opening it reaches the target (or fails if dangling).
    HANDLE target = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return PathKind::kNone;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(target, &info) != 0;
    CloseHandle(target);
    if (!known) return PathKind::kNone;
    attributes = info.dwFileAttributes;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::kOther;
  return PathKind::kRegular;
}

Error RemoveFile(const NativePath& path) {
  return Error(DeleteFileW(path.c_str()) ? 0 : LastErrno(), path);
}

namespace backend {
namespace {

// Only files on a disk qualify for reading: a directory or a device (CON, a pipe) is no file of
// an installation, and reading a console would wait for the user.
std::FILE* KeepIfDiskFile(std::FILE* file, ErrorCode* error) {
  if (GetFileType(HandleOf(file)) == FILE_TYPE_DISK) return file;
  std::fclose(file);
  *error = ENXIO;
  return nullptr;
}

bool IsDirectory(const NativePath& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The C run-time reports a directory as "access denied"; callers need to tell it apart.
std::FILE* OpenDiskFile(const NativePath& path, std::FILE* (*open)(const NativePath&, int*),
                        ErrorCode* error) {
  if (IsDirectory(path)) {
    *error = EISDIR;
    return nullptr;
  }
  int open_error = 0;
  std::FILE* file = open(path, &open_error);
  if (file == nullptr) {
    *error = open_error != 0 ? open_error : EIO;
    return nullptr;
  }
  return KeepIfDiskFile(file, error);
}

std::FILE* OpenExclusiveRead(const NativePath& path, int* error) {
  std::FILE* file = nullptr;
  *error = _wfopen_s(&file, path.c_str(), L"rb");
  return file;
}

// Shared read and write: the game may hold its log open and keep appending to it.
std::FILE* OpenSharedRead(const NativePath& path, int* error) {
  errno = 0;
  std::FILE* file = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
  *error = file == nullptr ? errno : 0;
  return file;
}

}  // namespace

std::FILE* OpenForReading(const NativePath& path, ErrorCode* error) {
  return OpenDiskFile(path, OpenExclusiveRead, error);
}

std::FILE* OpenShared(const NativePath& path, ErrorCode* error) {
  return OpenDiskFile(path, OpenSharedRead, error);
}

// The same exclusive stream, unbuffered: each chunk is read straight into the caller's buffer.
std::FILE* OpenForChunks(const NativePath& path, std::size_t /*chunk_bytes*/, std::int64_t* size,
                         ErrorCode* error) {
  std::FILE* file = OpenForReading(path, error);
  if (file == nullptr) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);
  *size = SizeOf(file);
  return file;
}

// A file, pipe or console the user named; shared, as the game may still be writing a log named
// here. Only the disk file is refused that is a directory.
std::FILE* OpenNamedInput(const NativePath& path, ErrorCode* error) {
  if (IsDirectory(path)) {
    *error = EISDIR;
    return nullptr;
  }
  int open_error = 0;
  std::FILE* file = OpenSharedRead(path, &open_error);
  if (file == nullptr) {
    *error = open_error != 0 ? open_error : EIO;
    return nullptr;
  }
  const DWORD type = GetFileType(HandleOf(file));
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) return file;
  std::fclose(file);
  *error = ENXIO;
  return nullptr;
}

std::FILE* CreateForWriting(const NativePath& path, ErrorCode* error) {
  std::FILE* file = nullptr;
  const errno_t failed = _wfopen_s(&file, path.c_str(), L"wb");
  if (failed != 0) *error = failed;
  return file;
}

namespace {

// A C stream over a new descriptor of handle, or nullptr with the handle closed.
std::FILE* StreamOfHandle(HANDLE handle, int flags, const char* mode, ErrorCode* error) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    *error = errno;
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) {
    *error = errno;
    _close(fd);
  }
  return file;
}

// Binary mode on a descriptor of its own: the run-time would otherwise translate line ends.
std::FILE* Duplicate(std::FILE* standard, const char* mode, ErrorCode* error) {
  const int fd = _dup(_fileno(standard));
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  _setmode(fd, _O_BINARY);
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) {
    *error = errno;
    _close(fd);
  }
  return file;
}

}  // namespace

std::FILE* DuplicateStandardInput(ErrorCode* error) { return Duplicate(stdin, "rb", error); }

std::FILE* DuplicateStandardOutput(ErrorCode* error) { return Duplicate(stdout, "wb", error); }

// CREATE_NEW fails on any existing name, a link included, and never follows one.
std::FILE* CreateExclusive(const NativePath& path, ErrorCode* error) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastErrno();
    return nullptr;
  }
  return StreamOfHandle(handle, _O_WRONLY, "wb", error);
}

// OPEN_EXISTING: a file is neither created nor truncated; a device or pipe is opened as it is.
std::FILE* OpenInPlace(const NativePath& path, ErrorCode* error) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastErrno();
    return nullptr;
  }
  return StreamOfHandle(handle, _O_WRONLY, "wb", error);
}

// Windows has no unnamed files: the caller uses a named temporary file.
std::FILE* CreateUnnamed(const NativePath&, ErrorCode* error) {
  *error = ENOSYS;
  return nullptr;
}

ErrorCode LinkAndRename(std::FILE*, const NativePath&, const NativePath&, bool* linked) {
  *linked = false;
  return ENOSYS;
}

namespace {

ErrorCode SetLength(HANDLE handle, std::int64_t length) {
  LARGE_INTEGER position;
  position.QuadPart = length;
  if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    return LastErrno();
  }
  return 0;
}

}  // namespace

// Extending the file makes the system allocate its room (ERROR_DISK_FULL when there is none);
// the writing then starts at the beginning again.
ErrorCode ReserveSize(std::FILE* file, std::int64_t size) {
  HANDLE handle = HandleOf(file);
  LARGE_INTEGER before;
  if (!GetFileSizeEx(handle, &before)) return LastErrno();
  ErrorCode error = 0;
  if (size > before.QuadPart) {
    error = SetLength(handle, size);
    if (error != 0) SetLength(handle, before.QuadPart);
  }
  LARGE_INTEGER start;
  start.QuadPart = 0;
  SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
  return error;
}

ErrorCode EndAtPosition(std::FILE* file) {
  if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
  const __int64 end = _ftelli64(file);
  if (end < 0) return errno != 0 ? errno : EIO;
  return _chsize_s(_fileno(file), end);
}

bool ContinuesCharacter(NativeChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

ErrorCode LastSystemError() { return LastErrno(); }

std::FILE* WritingStreamOfHandle(void* handle, ErrorCode* error) {
  return StreamOfHandle(static_cast<HANDLE>(handle), _O_WRONLY, "wb", error);
}

std::FILE* AppendingStreamOfHandle(void* handle, ErrorCode* error) {
  return StreamOfHandle(static_cast<HANDLE>(handle), _O_WRONLY | _O_APPEND, "ab", error);
}

std::FILE* ReadingStreamOfHandle(void* handle, ErrorCode* error) {
  return StreamOfHandle(static_cast<HANDLE>(handle), _O_RDONLY, "rb", error);
}

std::pair<NativePath, NativePath> SplitDirectory(const NativePath& path) {
  const std::size_t separator = path.find_last_of(L"/\\:");
  if (separator == NativePath::npos) return {NativePath(), path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// A symbolic link to a file is followed by the system itself: its final path names the file.
NativePath FollowLinks(const NativePath& path, ErrorCode* error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  HANDLE target = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    *error = LastErrno();
    return path;
  }
  std::vector<wchar_t> final_path(32768);
  const DWORD length = GetFinalPathNameByHandleW(target, final_path.data(),
                                                 static_cast<DWORD>(final_path.size()), 0);
  CloseHandle(target);
  if (length == 0 || length >= final_path.size()) {
    *error = EIO;
    return path;
  }
  return NativePath(final_path.data(), length);
}

PathKind KindOfName(const NativePath& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kDirectory;
  if ((attributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return PathKind::kOther;
  }
  return PathKind::kRegular;
}

void CopyPermissions(const NativePath&, std::FILE*) {}  // the new file inherits the folder's ACL

void SyncDirectory(const NativePath&) {}  // MOVEFILE_WRITE_THROUGH already waited for it

int AddInterruptCleanup(const Folder* folder, const NativePath& name) {
  wchar_t* path = _wcsdup((folder != nullptr ? folder->PathOf(name) : name).c_str());
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    wchar_t* empty = nullptr;
    if (g_interrupt_cleanups[slot].compare_exchange_strong(empty, path)) return slot;
  }
  std::free(path);
  return -1;
}

// The handler runs on a thread of its own: only an interrupt in the very instant of a drop can
// meet the path being freed, and the process ends right after it either way.
void DropInterruptCleanup(int slot) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  std::free(g_interrupt_cleanups[slot].exchange(nullptr));
}

std::int64_t SizeOf(std::FILE* file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(file), &size)) return -1;
  return size.QuadPart;
}

namespace {

// ReadFile at an explicit offset on a handle opened for synchronous use still moves that
// handle's position to the read's end, which the C stream's next read would start from. So the
// reads at offsets go through a second handle of the same file (ReOpenFile: a file object of its
// own, hence a position of its own that nothing reads from), opened once and kept with the file.
// Several threads may race to open it: one handle wins, the others are closed.
HANDLE OffsetReader(std::FILE* file, std::atomic<void*>* reader, ErrorCode* error) {
  void* kept = reader->load(std::memory_order_acquire);
  if (kept != nullptr) return kept;
  const HANDLE opened = ReOpenFile(HandleOf(file), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (opened == INVALID_HANDLE_VALUE) {
    *error = LastErrno();
    return nullptr;
  }
  if (reader->compare_exchange_strong(kept, opened, std::memory_order_acq_rel)) return opened;
  CloseHandle(opened);
  return kept;
}

}  // namespace

// The system serialises the reads of several threads on one handle, each at its own offset; the
// C stream's buffer and position are never involved.
std::size_t ReadAt(std::FILE* file, std::atomic<void*>* reader, void* buffer, std::size_t size,
                   std::int64_t offset, ErrorCode* error) {
  const HANDLE handle = OffsetReader(file, reader, error);
  if (handle == nullptr) return 0;
  std::size_t got = 0;
  while (got < size) {
    const auto at = static_cast<std::uint64_t>(offset) + got;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size - got, DWORD{1} << 30));
    DWORD count = 0;
    if (!ReadFile(handle, static_cast<char*>(buffer) + got, want, &count, &position)) {
      if (GetLastError() != ERROR_HANDLE_EOF) *error = LastErrno();
      break;
    }
    if (count == 0) break;
    got += count;
  }
  return got;
}

void CloseOffsetReader(void* reader) {
  if (reader != nullptr) CloseHandle(reader);
}

ErrorCode SeekTo(std::FILE* file, std::int64_t offset) {
  return _fseeki64(file, offset, SEEK_SET) == 0 ? 0 : errno;
}

ErrorCode FlushToDisk(std::FILE* file) {
  if (_commit(_fileno(file)) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

// Windows' cache manager writes a file out on its own, and the flush at the end is FlushToDisk's.
void StartWriteBack(std::FILE*) {}

ErrorCode RenameOver(const NativePath& from, const NativePath& to) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : LastErrno();
}

bool IsLink(const NativePath& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

ErrorCode MakeDirectory(const NativePath& path) {
  return CreateDirectoryW(path.c_str(), nullptr) ? 0 : LastErrno();
}

ErrorCode RemoveEmptyFolder(const NativePath& path) {
  return RemoveDirectoryW(path.c_str()) ? 0 : LastErrno();
}

ErrorCode HardLink(const NativePath& existing, const NativePath& link) {
  if (CreateHardLinkW(link.c_str(), existing.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  // FAT and network shares without hard links say so in these words.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return ENOTSUP;
  return ErrnoOf(error);
}

namespace {

// Whether opening path with access, sharing everything, meets a sharing violation: another
// handle to the file does not share that access. Such a probe changes nothing in the file.
bool OpenMeetsSharingViolation(const NativePath& path, DWORD access) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE probe = CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Whether a running program holds the file at path, so that a rename over it is refused for as
// long as it runs. The refusal itself ("access denied") also means a read-only file or missing
// rights; only another program's handle makes these opens meet a sharing violation: one that
// does not share deletion (the access a rename over the file needs), or one that does not share
// writing, as a program's own .exe and loaded DLLs are held while they are mapped.
bool HeldByARunningProgram(const NativePath& path) {
  return OpenMeetsSharingViolation(path, DELETE) ||
         OpenMeetsSharingViolation(path, FILE_WRITE_DATA);
}

}  // namespace

ErrorCode RenameIntoPlace(const NativePath& from, const NativePath& to) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
  const DWORD error = GetLastError();
  // The running game holds its files open without sharing deletion: the rename is refused.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return EBUSY;
  // Replacing a file that is open (a running .exe among them) is refused as access denied.
  if (error == ERROR_ACCESS_DENIED && HeldByARunningProgram(to)) return EBUSY;
  return ErrnoOf(error);
}

namespace {

// A junction or directory symbolic link (a name-surrogate reparse point) may lead back up the
// tree or out of it, so it is never descended into. Other reparse points on directories (cloud
// placeholders, deduplicated folders) hold their own contents and are walked like any directory.
DirectoryEntry EntryOf(const WIN32_FIND_DATAW& data) {
  DirectoryEntry entry;
  entry.name = data.cFileName;
  const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const DWORD tag = data.dwReserved0;
  const bool link = reparse && (tag == 0 || IsReparseTagNameSurrogate(tag));
  entry.is_directory = directory && !link;
  entry.is_link_to_directory = directory && link;
  return entry;
}

bool IsDotOrDotDot(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

}  // namespace

bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, ErrorCode* error) {
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileW((directory + L"/*.*").c_str(), &data);
  if (listing == INVALID_HANDLE_VALUE) {
    // A drive root has no "." or "..": an empty one matches nothing, yet it was listed.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    *error = LastErrno();
    return false;
  }
  do {
    if (!IsDotOrDotDot(data.cFileName)) visit(EntryOf(data));
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
  return true;
}

}  // namespace backend

// The folders a Windows program is run from are the user's own; see platform.h.
FileTrust TrustOf(const NativePath& /*path*/) { return FileTrust::kTrusted; }

// Opening the folder for adding files asks the access check the write would meet.
Error CheckFolderWritable(const NativePath& folder) {
  HANDLE handle = CreateFileW(folder.c_str(), FILE_ADD_FILE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Error(LastErrno(), folder);
  CloseHandle(handle);
  return Error();
}

// MoveFileExW refuses to replace a read-only file.
Error CheckReplaceable(const NativePath& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Error();
  return Error((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0, file);
}

}  // namespace platform
