// Operating-system services the core needs: native paths, files, directory listing, working
// directory. One implementation per system (platform_posix.cpp, platform_win32.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// <windows.h> (which wx includes on Windows) maps ReplaceFile to ReplaceFileW.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace platform {

#ifdef _WIN32
using NativeChar = wchar_t;
#define TAVRIN_NATIVE(s) L##s
#else
using NativeChar = char;
#define TAVRIN_NATIVE(s) s
#endif
// A path as the system spells it: UTF-16 on Windows, bytes (normally UTF-8) elsewhere.
using NativePath = std::basic_string<NativeChar>;

// The command line as UTF-8 strings, program name first: on Windows read from the wide command
// line whatever the code page, with the console set to print UTF-8.
std::vector<std::string> CommandLineUtf8(int argc, char** argv);

// The process working directory, whole whatever its length; empty when it cannot be had.
NativePath CurrentDirectory();

// A system error number (errno value) and its text for people.
using ErrorCode = int;
std::string ErrorText(ErrorCode error);

// Opens a file with a C stream; mode is "rb" or "wb". Returns nullptr and sets *error on failure.
// The game's log is opened with OpenShared so that the game may keep writing it.
std::FILE* OpenFile(const NativePath& path, const char* mode, ErrorCode* error);
std::FILE* OpenShared(const NativePath& path, ErrorCode* error);

// Size of an open stream's file in bytes, or -1.
std::int64_t FileSize(std::FILE* file);
// Size of the file at path in bytes, or -1 when there is none.
std::int64_t PathSize(const NativePath& path);

enum class PathKind { kNone, kRegular, kDirectory, kOther };
// What is at path, links followed: nothing, a file, a directory, or a device, pipe or socket.
PathKind KindOf(const NativePath& path);

// Renames from over to (replacing to atomically where the system allows). Returns 0 or an error.
ErrorCode ReplaceFile(const NativePath& from, const NativePath& to);
ErrorCode RemoveFile(const NativePath& path);

struct DirectoryEntry {
  NativePath name;
  bool is_directory = false;          // a real directory, to be descended into
  bool is_link_to_directory = false;  // a directory link or junction: never followed
};

// Calls visit for every entry of directory in listing order, "." and ".." left out.
// Returns false when the listing cannot be started.
bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit);

// Seams for fault-injection tests: when set, they replace the real calls. Null in production.
struct FaultHooks {
  std::function<bool(const NativePath& path, ErrorCode* error)> fail_open;
  std::function<bool(std::FILE* file, ErrorCode* error)> fail_read;
  std::function<bool(std::FILE* file, ErrorCode* error)> fail_write;
  std::function<bool(std::FILE* file, ErrorCode* error)> fail_close;
  std::function<bool(const NativePath& from, ErrorCode* error)> fail_replace;
  std::function<bool(const NativePath& directory)> fail_list;
};
FaultHooks& Faults();

// Writes size bytes; returns 0 or the error.
ErrorCode WriteBytes(std::FILE* file, const void* data, std::size_t size);

// Flushes a stream written by us to the disk and closes it; returns 0 or the first error.
ErrorCode CommitAndClose(std::FILE* file);
// Forces the flushed data of a written stream to the disk (fsync, _commit); returns 0 or an error.
ErrorCode FlushToDisk(std::FILE* file);

// Reads up to size bytes; returns the count. A short count with *error set is a read error.
std::size_t ReadBytes(std::FILE* file, void* buffer, std::size_t size, ErrorCode* error);

}  // namespace platform
