// Win32 back end of folders held open: each folder of the chain is a directory handle opened with
// FILE_FLAG_OPEN_REPARSE_POINT (a junction or directory link is refused, never entered) and held
// without FILE_SHARE_DELETE, so that while it is held no folder on the way can be renamed,
// removed or replaced by a link; the names inside the held chain are then used as paths.
// clang-format off
#include <windows.h>
// clang-format on

#include <cerrno>
#include <cstdio>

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

std::intptr_t Keep(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A folder opened with flags, or -1 with *error: ELOOP for a reparse point, ENOTDIR for a file.
std::intptr_t OpenHeld(const NativePath& path, DWORD flags, ErrorCode* error) {
  HANDLE handle = CreateFileW(path.c_str(), kFolderAccess, kFolderSharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastSystemError();
    return -1;
  }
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

}  // namespace

bool IsPlainChildName(const NativePath& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"/\\:") == NativePath::npos && name.find(L'\0') == NativePath::npos;
}

// The anchor the user named may itself be reached through links: the folder they lead to is held.
std::intptr_t OpenFolder(const NativePath& path, ErrorCode* error) {
  return OpenHeld(path, 0, error);
}

std::intptr_t OpenChildFolder(const Folder& parent, const NativePath& name, ErrorCode* error) {
  return OpenHeld(parent.PathOf(name), FILE_FLAG_OPEN_REPARSE_POINT, error);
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
  return CreateDirectoryW(parent.PathOf(name).c_str(), nullptr) ? 0 : LastSystemError();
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

// Without FILE_SHARE_DELETE: while it is open, another run cannot remove it.
std::FILE* CreateExclusiveIn(const Folder& folder, const NativePath& name, ErrorCode* error) {
  return CreateExclusive(folder.PathOf(name), error);
}

bool NameIsFile(const Folder&, const NativePath&, std::FILE*) { return true; }

NativePath ReadablePathOf(std::FILE*) { return {}; }

bool ClosesBeforeRename() { return true; }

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
