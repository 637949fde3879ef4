// Inside platform/ only: what each system's file (platform_posix.cpp, platform_win32.cpp) provides
// behind the shared front of files.cpp. Nothing here checks the fault-injection seam.
#pragma once

#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace platform {

// Makes and opens up File handles inside platform/.
struct FileFactory {
  static File Adopt(std::FILE* stream, NativePath path = {}) {
    return File(stream, std::move(path));
  }
  static File Counter() { return File(File::Counting{}); }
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
// waiting for a pipe's reader (ENXIO instead), without truncating a regular file.
std::FILE* OpenInPlace(const NativePath& path, ErrorCode* error);
// A new file without a name in directory (empty: the working directory), for LinkAndRename;
// nullptr with *error where the system or the file system has none.
std::FILE* CreateUnnamed(const NativePath& directory, ErrorCode* error);
// Gives the unnamed file the name temporary (never over an existing name: EEXIST) and renames
// it over target, with the signals this thread can catch held back across both steps, so that
// no signal ends the process between them. *linked tells whether the name was given; a failed
// rename removes it again. 0 or the error.
ErrorCode LinkAndRename(std::FILE* unnamed, const NativePath& temporary, const NativePath& target,
                        bool* linked);
// Makes sure a regular file open for writing can grow to size bytes before anything is written:
// within the process's file-size limit (EFBIG) and with the disk space reserved (ENOSPC). On
// failure the file is as it was. 0 or the error.
ErrorCode ReserveSize(std::FILE* file, std::int64_t size);
// Flushes a written regular file and cuts it off where the writing stopped; 0 or the error.
ErrorCode EndAtPosition(std::FILE* file);
// Whether a unit of a name continues a character begun before it (a UTF-8 continuation byte, a
// low surrogate), so that a name is never cut there.
bool ContinuesCharacter(NativeChar unit);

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
// See platform::IsLink, MakeDirectory, HardLink, RenameIntoPlace.
bool IsLink(const NativePath& path);
ErrorCode MakeDirectory(const NativePath& path);
ErrorCode RemoveEmptyFolder(const NativePath& path);
ErrorCode HardLink(const NativePath& existing, const NativePath& link);
ErrorCode RenameIntoPlace(const NativePath& from, const NativePath& to);
bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, ErrorCode* error);
// See platform::ProgramDirectory (the seam aside).
NativePath ProgramDirectory();

}  // namespace backend
}  // namespace platform
