// CRC-32s of files handed over one at a time while the caller is still finding them (walking a
// tree, going through a catalogue): worker threads read each as soon as it is added, and the
// caller takes the results back in the order it added the files.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "checksum/file_crc.h"
#include "platform/platform.h"

namespace checksum {

class CrcPool;

// Not thread-safe itself: one thread adds and takes; the reading is done by the workers. Memory:
// one chunk buffer (or mapped window) per worker and a path per file added and not yet taken, so
// a caller bounds it by taking results before it adds too many.
class CrcQueue {
 public:
  // workers > 1: that many threads (at most kMaxWorkers), as many as the system allows. Otherwise,
  // or when the system refuses every thread, each file is read on the calling thread when its
  // result is taken. The results are the same either way.
  explicit CrcQueue(unsigned workers);
  ~CrcQueue();
  CrcQueue(const CrcQueue&) = delete;
  CrcQueue& operator=(const CrcQueue&) = delete;

  // Adds a file to checksum; nothing is an empty slot, only kept in its place.
  void Add(std::optional<platform::NativePath> file);
  // No more files will be added: workers left without any stop instead of waiting for more.
  void Close();

  // Files added whose results were not taken yet.
  std::size_t waiting() const { return m_added - m_taken; }
  // True when taking the oldest result would not wait for another thread: it is done, it is an
  // empty slot, or this thread reads it itself (no workers). False when nothing is waiting.
  bool NextReady() const;
  // The oldest result not taken yet, read by the file's end as CrcOfFile reads it; progress (on
  // this thread) hears the bytes read meanwhile by any thread. A default value for an empty slot.
  // Only while waiting() > 0.
  FileCrc TakeNext(const ByteProgress& progress = {});

 private:
  std::unique_ptr<CrcPool> m_pool;                          // null: read on this thread
  std::deque<std::optional<platform::NativePath>> m_alone;  // without a pool: files not taken
  std::size_t m_added = 0;
  std::size_t m_taken = 0;
};

}  // namespace checksum
