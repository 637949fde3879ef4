// Inside platform/ only: what each system's file (platform_posix.cpp, platform_win32.cpp) provides
// behind the shared front of files.cpp. Nothing here checks the fault-injection seam.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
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

// How a whole file's writing ended, its cause not yet naming the file: the shared writing code
// (file_writing.cpp, anchored_writing.cpp) works with these; each public function names the file
// it wrote once, at its end (Named).
struct WriteOutcome {
  WriteStatus status = WriteStatus::kOk;
  ErrorCode code = 0;
};
// The outcome as the WriteResult naming path; a failure without a cause gets EIO.
WriteResult Named(const WriteOutcome& outcome, const NativePath& path);
// ReplaceCheckedFileIn, its outcome not yet named.
WriteOutcome ReplaceCheckedOutcomeIn(const Folder& folder, const NativePath& name,
                                     const ContentWriter& contents, const TemporaryCheck& check,
                                     const WayCheck& way_holds);

namespace backend {

// Each returns an open stream, or nullptr with *error set.
std::FILE* OpenForReading(const NativePath& path, ErrorCode* error);
std::FILE* OpenShared(const NativePath& path, ErrorCode* error);
// See platform::OpenForChunks; *size is set only when a stream is returned.
std::FILE* OpenForChunks(const NativePath& path, std::size_t chunk_bytes, std::int64_t* size,
                         ErrorCode* error);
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
#ifdef _WIN32
// The errno value of the calling thread's last Win32 error.
ErrorCode LastSystemError();
// A C stream writing to the file handle (a HANDLE), or nullptr with the handle closed.
std::FILE* WritingStreamOfHandle(void* handle, ErrorCode* error);
// The same for appending, and for reading.
std::FILE* AppendingStreamOfHandle(void* handle, ErrorCode* error);
std::FILE* ReadingStreamOfHandle(void* handle, ErrorCode* error);
#endif
// count units of a random name part, each of 0-9 and a-v.
NativePath RandomNameUnits(std::size_t count);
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
// Registers a file for removal when a signal ends the process: name inside folder, or the path
// name when folder is null. Several may be registered at once (a game file's temporary and its
// backup's copy); returns the slot to clear, or -1 when every slot is taken (then nothing is
// registered). The handler allocates nothing.
int AddInterruptCleanup(const Folder* folder, const NativePath& name);
// Clears a slot AddInterruptCleanup returned (-1: nothing).
void DropInterruptCleanup(int slot);

std::int64_t SizeOf(std::FILE* stream);
// See File::UseMapped; offset is a multiple of kMappingAlignment, length is not 0.
bool UseMapped(std::FILE* stream, std::uint64_t offset, std::size_t length,
               const std::function<void(const unsigned char* bytes)>& use);
// Up to size bytes from offset, leaving the stream's position and buffer alone; safe from several
// threads at once. A short count is the end of the file or, with *error set, a read error.
// *reader is the back end's own handle for it where the system needs one (Windows: a second
// handle, whose position no one else uses), opened here the first time; nullptr until then.
std::size_t ReadAt(std::FILE* stream, std::atomic<void*>* reader, void* buffer, std::size_t size,
                   std::int64_t offset, ErrorCode* error);
// Closes the handle ReadAt opened into *reader (nullptr: none).
void CloseOffsetReader(void* reader);
// 0 or the error; 64-bit offsets on every system.
ErrorCode SeekTo(std::FILE* stream, std::int64_t offset);
// Forces the flushed data of a written stream to the disk; 0 or an error.
ErrorCode FlushToDisk(std::FILE* stream);
// Starts writing the stream's file out to the disk without waiting, where the system can.
void StartWriteBack(std::FILE* stream);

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

// ---- folders held open (see platform::Folder) ----

// Whether name can be an entry of one folder: not empty, not "." or "..", no separator.
bool IsPlainChildName(const NativePath& name);
// A held handle of the folder at path (links followed), or -1 with *error set.
std::intptr_t OpenFolder(const NativePath& path, ErrorCode* error);
// A held handle of the folder name inside parent, never through a link; -1 with *error set.
std::intptr_t OpenChildFolder(const Folder& parent, const NativePath& name, ErrorCode* error);
void CloseFolder(std::intptr_t handle);
ChildKind KindOfChild(const Folder& folder, const NativePath& name);
bool ChildIsStill(const Folder& parent, const NativePath& name, const Folder& child);
ErrorCode MakeChildFolder(const Folder& parent, const NativePath& name);
ErrorCode RemoveChildFolder(const Folder& parent, const NativePath& name);
ErrorCode RemoveChildFile(const Folder& parent, const NativePath& name);
ErrorCode LinkWithin(const Folder& from, const NativePath& from_name, const Folder& to,
                     const NativePath& to_name);
// Renames from over to, both inside folder; EBUSY as RenameIntoPlace. 0 or the error.
ErrorCode RenameWithin(const Folder& folder, const NativePath& from, const NativePath& to);
// Forces folder's entries to the disk, where the system can (best effort).
void SyncFolder(const Folder& folder);
// Calls visit with the name of every entry of folder; false when it cannot be listed.
bool ListFolder(const Folder& folder, const std::function<void(const NativePath& name)>& visit);

// A new file without a name inside folder; nullptr with *error where there is none.
std::FILE* CreateUnnamedIn(const Folder& folder, ErrorCode* error);
// A new file name inside folder, created exclusively (EEXIST for any existing name, a link too)
// and locked against RemoveIfUnlocked for as long as it is open; nullptr with *error set.
std::FILE* CreateExclusiveIn(const Folder& folder, const NativePath& name, ErrorCode* error);
// name inside folder for appending (created when absent) or for reading, never through a link;
// only a regular file; nullptr with *error set.
std::FILE* OpenChildForAppending(const Folder& folder, const NativePath& name, ErrorCode* error);
std::FILE* OpenChildForReading(const Folder& folder, const NativePath& name, ErrorCode* error);
// Whether name inside folder still is the open file (no other run removed it meanwhile).
bool NameIsFile(const Folder& folder, const NativePath& name, std::FILE* file);
// A path that reads the open file itself, whatever becomes of its name; empty where the system
// has none (then the file is read by its name in its held folder).
NativePath ReadablePathOf(std::FILE* file);
// Whether a named temporary must be closed before it is read back and renamed (Windows refuses
// both while the writing handle is open); POSIX keeps it open, and locked, until it is in place.
bool ClosesBeforeRename();
// Where it must be closed: a handle that keeps another run from removing the closed temporary
// name inside folder while it is read back, reading still allowed; -1 when none could be had.
std::intptr_t GuardAgainstRemoval(const Folder& folder, const NativePath& name);
void ReleaseGuard(std::intptr_t guard);
// Gives the unnamed file the name inside folder, never over an existing name (EEXIST).
ErrorCode NameUnnamed(std::FILE* unnamed, const Folder& folder, const NativePath& name);
// As LinkAndRename, inside folder: the name temporary given, then renamed over target, with
// the signals this thread can catch held back across both steps.
ErrorCode NameAndRenameWithin(std::FILE* unnamed, const Folder& folder, const NativePath& temporary,
                              const NativePath& target, bool* linked);
// Gives file the permissions of the regular file model inside folder (best effort).
void CopyPermissionsFrom(const Folder& folder, const NativePath& model, std::FILE* file);
// Removes the regular file name inside folder when no live writer holds it; true when removed.
bool RemoveIfUnlocked(const Folder& folder, const NativePath& name);

}  // namespace backend
}  // namespace platform
