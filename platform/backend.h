// Inside platform/ only: what each system's file (platform_posix.cpp, platform_win32.cpp) provides
// behind the shared front of files.cpp. Nothing here checks the fault-injection seam.
#pragma once

#include <cstdio>

#include "platform/platform.h"

namespace platform {
namespace backend {

// Each returns an open stream, or nullptr with *error set.
std::FILE* OpenForReading(const NativePath& path, ErrorCode* error);
std::FILE* OpenShared(const NativePath& path, ErrorCode* error);
std::FILE* CreateForWriting(const NativePath& path, ErrorCode* error);
std::FILE* DuplicateStandardInput(ErrorCode* error);

std::int64_t SizeOf(std::FILE* stream);
// Forces the flushed data of a written stream to the disk; 0 or an error.
ErrorCode FlushToDisk(std::FILE* stream);

ErrorCode RenameOver(const NativePath& from, const NativePath& to);
bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit);

}  // namespace backend
}  // namespace platform
