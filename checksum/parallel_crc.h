// CRC-32s of many files by several threads, reported in the files' order on the calling thread,
// so that every caller sees the same results in the same order whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "checksum/file_crc.h"
#include "platform/platform.h"

namespace checksum {

// A file at least this large is split into ranges of kRangeBytes, checksummed apart and combined.
constexpr std::uint64_t kSplitBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kRangeBytes = std::uint64_t{4} << 20;

// Most threads a caller may ask for: beyond it, more threads only add memory (one chunk buffer
// each) and contention.
constexpr unsigned kMaxWorkers = 32;

// The threads to use when the user does not say: one per processor the process may use, at most 8.
unsigned DefaultWorkers();

// A list of files to checksum; an empty slot holds no file and is only reported in its place.
using FileList = std::vector<std::optional<platform::NativePath>>;

struct ParallelCallbacks {
  // File index is about to be waited for (to show it as the current file). Optional.
  std::function<void(std::size_t index)> starting;
  // Item index is done: its result, or nullptr for an empty slot. Return false to stop: no later
  // item is reported.
  std::function<bool(std::size_t index, const FileCrc* result)> done;
  // More bytes were read, by any thread. Optional.
  ByteProgress progress;
};

// Checksums files with `workers` threads (1: one file after another on the calling thread alone).
// Each file is read to its end, as CrcOfFile reads it, and gets the same result. Every callback
// runs on the calling thread, in list order. Memory: one chunk buffer per thread, a few bytes per
// file and the paths of at most a few thousand files ahead of the one reported.
// When the system refuses a thread (a process limit, too little address space for its stack),
// the threads made so far do the work, down to none: then the calling thread reads every file
// itself. The results are the same either way.
void ChecksumFiles(const FileList& files, unsigned workers, const ParallelCallbacks& callbacks);

// Seam for tests: when set, it is asked before each worker thread is made, with the number made
// so far; true makes that thread fail to start as the system would refuse it. Null in production.
std::function<bool(std::size_t made)>& ThreadStartFault();

}  // namespace checksum
