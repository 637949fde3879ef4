// Win32 back end of folders held open: each folder of the chain is a directory handle opened with
// FILE_OPEN_REPARSE_POINT (a junction or directory link is refused, never entered) and held
// without FILE_SHARE_DELETE, so that while it is held no folder on the way can be renamed,
// removed or replaced by a link. Folders are entered, and made, and temporaries created,
// relative to the held handle (NtCreateFile with a RootDirectory); the other calls (rename,
// hard link, removal, attributes) take the names inside the held chain as paths, which the held
// handles keep leading where they led.
// clang-format off
#include <windows.h>
// clang-format on

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace backend {
namespace {

// Folders are read, listed and entered through the handle; others may do the same, but no one may
// rename or remove the folder while it is held.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr DWORD kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE HandleOf(const Folder& folder) { return reinterpret_cast<HANDLE>(folder.handle()); }

// What NtCreateFile takes, declared here as ntdll exports it (MinGW's headers lack parts of it).
struct CountedName {
  USHORT length;  // in bytes
  USHORT maximum_length;
  PWSTR buffer;
};
struct ObjectAttributes {
  ULONG length;
  HANDLE root_directory;
  CountedName* object_name;
  ULONG attributes;
  PVOID security_descriptor;
  PVOID security_quality_of_service;
};
struct IoStatus {
  union {
    LONG status;
    PVOID pointer;
  };
  ULONG_PTR information;
};
using NtCreateFileCall = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, ObjectAttributes*, IoStatus*,
                                      PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(LONG);

constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE, as Win32 names are
constexpr ULONG kOpenExisting = 1;        // FILE_OPEN
constexpr ULONG kCreateNew = 2;           // FILE_CREATE
constexpr ULONG kOpenOrCreate = 3;        // FILE_OPEN_IF
constexpr ULONG kDirectoryFile = 0x1;
constexpr ULONG kSynchronousIo = 0x20;  // FILE_SYNCHRONOUS_IO_NONALERT, as the C run-time needs
constexpr ULONG kNonDirectoryFile = 0x40;
constexpr ULONG kBackupIntent = 0x4000;
constexpr ULONG kOpenReparsePoint = 0x00200000;

struct NtCalls {
  NtCreateFileCall create = nullptr;
  StatusToErrorCall status_to_error = nullptr;
};

const NtCalls& Nt() {
  static const NtCalls calls = [] {
    NtCalls found;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      found.create = reinterpret_cast<NtCreateFileCall>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
      found.status_to_error = reinterpret_cast<StatusToErrorCall>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    }
    return found;
  }();
  return calls;
}

// Opens or creates name inside the held folder, relative to its handle: nothing on the way can
// lead elsewhere. INVALID_HANDLE_VALUE with *error set on failure.
HANDLE CreateRelative(const Folder& parent, const NativePath& name, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, ErrorCode* error) {
  const NtCalls& nt = Nt();
  if (nt.create == nullptr || nt.status_to_error == nullptr ||
      name.size() * sizeof(wchar_t) > 0xFFFF) {
    *error = nt.create == nullptr ? ENOSYS : ENAMETOOLONG;
    return INVALID_HANDLE_VALUE;
  }
  NativePath units = name;
  CountedName counted{static_cast<USHORT>(units.size() * sizeof(wchar_t)),
                      static_cast<USHORT>(units.size() * sizeof(wchar_t)), units.data()};
  ObjectAttributes object{sizeof(ObjectAttributes), HandleOf(parent), &counted,
                          kCaseInsensitive,         nullptr,          nullptr};
  IoStatus io{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const LONG status = nt.create(&handle, access | SYNCHRONIZE, &object, &io, nullptr,
                                FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
  if (status < 0) {
    SetLastError(nt.status_to_error(status));
    *error = LastSystemError();
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

std::intptr_t Keep(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The folder handle kept, or -1 with *error: ELOOP for a reparse point, ENOTDIR for a file.
std::intptr_t KeepIfFolder(HANDLE handle, ErrorCode* error) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    *error = LastSystemError();
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = ELOOP;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = ENOTDIR;
  } else {
    return Keep(handle);
  }
  CloseHandle(handle);
  return -1;
}

// The identity of the file or folder a handle holds: its volume and its index there.
bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

// Whether name (up to its first dot) is one of the device names every folder seems to hold.
bool IsDeviceName(const NativePath& name) {
  NativePath base = name.substr(0, name.find(L'.'));
  for (wchar_t& unit : base) unit = static_cast<wchar_t>(std::towupper(unit));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
    if (base == device) return true;
  }
  const bool numbered = base.size() == 4 && base[3] >= L'1' && base[3] <= L'9';
  return numbered && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0);
}

}  // namespace

// Win32 paths drop a name's trailing dots and spaces and take CON, NUL, COM1 ... for devices,
// where a handle-relative open takes the name as it is: such a name could then mean one folder to
// one call and another to the next, so it is refused, as are the characters Win32 names cannot
// hold ("." and ".." end with a dot).
bool IsPlainChildName(const NativePath& name) {
  if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
  for (const wchar_t unit : name) {
    if (unit < 32 || std::wcschr(L"<>:\"/\\|?*", unit) != nullptr) return false;
  }
  return !IsDeviceName(name);
}

// The anchor the user named may itself be reached through links: the folder they lead to is held.
std::intptr_t OpenFolder(const NativePath& path, ErrorCode* error) {
  HANDLE handle = CreateFileW(path.c_str(), kFolderAccess, kFolderSharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *error = LastSystemError();
  return KeepIfFolder(handle, error);
}

// A reparse point is opened as itself, not followed, and then refused.
std::intptr_t OpenChildFolder(const Folder& parent, const NativePath& name, ErrorCode* error) {
  HANDLE handle =
      CreateRelative(parent, name, kFolderAccess, kFolderSharing, kOpenExisting,
                     kDirectoryFile | kSynchronousIo | kBackupIntent | kOpenReparsePoint, error);
  return KeepIfFolder(handle, error);
}

void CloseFolder(std::intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

ChildKind KindOfChild(const Folder& folder, const NativePath& name) {
  const DWORD attributes = GetFileAttributesW(folder.PathOf(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ChildKind::kNone;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ChildKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ChildKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return ChildKind::kOther;
  return ChildKind::kRegular;
}

bool ChildIsStill(const Folder& parent, const NativePath& name, const Folder& child) {
  HANDLE named =
      CreateFileW(parent.PathOf(name).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  const bool same = IdentityOf(named, &a) && IdentityOf(HandleOf(child), &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

ErrorCode MakeChildFolder(const Folder& parent, const NativePath& name) {
  ErrorCode error = 0;
  HANDLE made = CreateRelative(parent, name, FILE_LIST_DIRECTORY, kFolderSharing, kCreateNew,
                               kDirectoryFile | kSynchronousIo | kBackupIntent, &error);
  if (made == INVALID_HANDLE_VALUE) return error;
  CloseHandle(made);
  return 0;
}

ErrorCode RemoveChildFolder(const Folder& parent, const NativePath& name) {
  return RemoveDirectoryW(parent.PathOf(name).c_str()) ? 0 : LastSystemError();
}

ErrorCode RemoveChildFile(const Folder& parent, const NativePath& name) {
  return DeleteFileW(parent.PathOf(name).c_str()) ? 0 : LastSystemError();
}

ErrorCode LinkWithin(const Folder& from, const NativePath& from_name, const Folder& to,
                     const NativePath& to_name) {
  return HardLink(from.PathOf(from_name), to.PathOf(to_name));
}

ErrorCode RenameWithin(const Folder& folder, const NativePath& from, const NativePath& to) {
  return RenameIntoPlace(folder.PathOf(from), folder.PathOf(to));
}

void SyncFolder(const Folder&) {}  // MOVEFILE_WRITE_THROUGH already waited for it

bool ListFolder(const Folder& folder, const std::function<void(const NativePath& name)>& visit) {
  ErrorCode error = 0;
  return ListDirectory(
      folder.path(), [&visit](const DirectoryEntry& entry) { visit(entry.name); }, &error);
}

// Windows has no unnamed files: a named temporary is used.
std::FILE* CreateUnnamedIn(const Folder&, ErrorCode* error) {
  *error = ENOSYS;
  return nullptr;
}

// FILE_CREATE fails on any existing name, a link included. Without FILE_SHARE_DELETE: while it is
// open, another run cannot remove it.
std::FILE* CreateExclusiveIn(const Folder& folder, const NativePath& name, ErrorCode* error) {
  HANDLE handle = CreateRelative(folder, name, FILE_GENERIC_WRITE, FILE_SHARE_READ, kCreateNew,
                                 kNonDirectoryFile | kSynchronousIo, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return WritingStreamOfHandle(handle, error);
}

namespace {

// The regular file name inside folder opened relative to its handle, a reparse point opened as
// itself and refused (ELOOP), never followed; INVALID_HANDLE_VALUE with *error set.
HANDLE OpenRegularChild(const Folder& folder, const NativePath& name, ACCESS_MASK access,
                        ULONG disposition, ErrorCode* error) {
  HANDLE handle = CreateRelative(folder, name, access, FILE_SHARE_READ, disposition,
                                 kNonDirectoryFile | kSynchronousIo | kOpenReparsePoint, error);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    *error = LastSystemError();
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = ELOOP;
  } else if (GetFileType(handle) != FILE_TYPE_DISK) {
    *error = ENXIO;
  } else {
    return handle;
  }
  CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// Write access is not shared: a second run appending to the same download is refused (EBUSY).
std::FILE* OpenChildForAppending(const Folder& folder, const NativePath& name, ErrorCode* error) {
  HANDLE handle = OpenRegularChild(folder, name, FILE_GENERIC_WRITE, kOpenOrCreate, error);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) *error = EBUSY;
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return AppendingStreamOfHandle(handle, error);
}

std::FILE* OpenChildForReading(const Folder& folder, const NativePath& name, ErrorCode* error) {
  HANDLE handle = OpenRegularChild(folder, name, FILE_GENERIC_READ, kOpenExisting, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return ReadingStreamOfHandle(handle, error);
}

bool NameIsFile(const Folder&, const NativePath&, std::FILE*) { return true; }

NativePath ReadablePathOf(std::FILE*) { return {}; }

bool ClosesBeforeRename() { return true; }

// Read access shared for reading only, deletion not shared: the check still reads the file, and
// another run's DeleteFileW is refused.
std::intptr_t GuardAgainstRemoval(const Folder& folder, const NativePath& name) {
  ErrorCode error = 0;
  HANDLE guard = CreateRelative(folder, name, FILE_GENERIC_READ, FILE_SHARE_READ, kOpenExisting,
                                kNonDirectoryFile | kSynchronousIo, &error);
  return guard == INVALID_HANDLE_VALUE ? -1 : Keep(guard);
}

void ReleaseGuard(std::intptr_t guard) {
  if (guard != -1) CloseHandle(reinterpret_cast<HANDLE>(guard));
}

ErrorCode NameUnnamed(std::FILE*, const Folder&, const NativePath&) { return ENOSYS; }

ErrorCode NameAndRenameWithin(std::FILE*, const Folder&, const NativePath&, const NativePath&,
                              bool* linked) {
  *linked = false;
  return ENOSYS;
}

void CopyPermissionsFrom(const Folder&, const NativePath&, std::FILE*) {}  // the folder's ACL

// A live writer's temporary is open without FILE_SHARE_DELETE: the removal is refused.
bool RemoveIfUnlocked(const Folder& folder, const NativePath& name) {
  if (backend::KindOfChild(folder, name) != ChildKind::kRegular) return false;
  return DeleteFileW(folder.PathOf(name).c_str()) != 0;
}

}  // namespace backend
}  // namespace platform
