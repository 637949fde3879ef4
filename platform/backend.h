// Inside platform/ only: what each system's file (platform_posix.cpp, platform_win32.cpp) provides
// behind the shared front of files.cpp. Nothing here checks the fault-injection seam.
#pragma once

#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace platform {

// Makes and opens up File handles inside platform/.
struct FileFactory {
  static File Adopt(std::FILE* stream) { return File(stream); }
  static std::FILE* StreamOf(const File& file) { return file.m_stream; }
};

namespace backend {

// Each returns an open stream, or nullptr with *error set.
std::FILE* OpenForReading(const NativePath& path, ErrorCode* error);
std::FILE* OpenShared(const NativePath& path, ErrorCode* error);
std::FILE* CreateForWriting(const NativePath& path, ErrorCode* error);
// A file, pipe or character device the user named (not "-"); see platform::OpenNamedInput.
std::FILE* OpenNamedInput(const NativePath& path, ErrorCode* error);
std::FILE* DuplicateStandardInput(ErrorCode* error);
std::FILE* DuplicateStandardOutput(ErrorCode* error);
// A new file, created exclusively: an existing name of any kind (a link too) gives EEXIST.
std::FILE* CreateExclusive(const NativePath& path, ErrorCode* error);
// An existing file, device or pipe opened for writing where it is: without creating it, without
// waiting for a pipe's reader (ENXIO instead); a regular file is truncated.
std::FILE* OpenInPlace(const NativePath& path, ErrorCode* error);

// The file that path names once every link in its last component is followed; path itself when
// it is no link (or nothing is there). 0 in *error, or why it cannot be followed (ELOOP).
NativePath FollowLinks(const NativePath& path, ErrorCode* error);
// The directory part of path (with its last separator; empty for a bare name) and the name.
std::pair<NativePath, NativePath> SplitDirectory(const NativePath& path);
// What is at path itself, links not followed.
PathKind KindOfName(const NativePath& path);
// Gives file the permissions of the existing file at model (best effort).
void CopyPermissions(const NativePath& model, std::FILE* file);
// Forces a directory's entries (a rename) to the disk, where the system can (best effort).
void SyncDirectory(const NativePath& directory);
// Registers path for removal when the process is interrupted; nullptr clears it.
void SetInterruptCleanup(const NativePath* path);

std::int64_t SizeOf(std::FILE* stream);
// Up to size bytes from offset, without the stream's position or buffer; safe from several
// threads at once. A short count is the end of the file or, with *error set, a read error.
std::size_t ReadAt(std::FILE* stream, void* buffer, std::size_t size, std::int64_t offset,
                   ErrorCode* error);
// 0 or the error; 64-bit offsets on every system.
ErrorCode SeekTo(std::FILE* stream, std::int64_t offset);
// Forces the flushed data of a written stream to the disk; 0 or an error.
ErrorCode FlushToDisk(std::FILE* stream);

ErrorCode RenameOver(const NativePath& from, const NativePath& to);
bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, ErrorCode* error);

}  // namespace backend
}  // namespace platform
