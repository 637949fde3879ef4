// ChecksumFiles: a list known beforehand, handed whole to a CrcQueue and reported in its order.
#include "checksum/parallel_crc.h"

#include <algorithm>

#include "checksum/crc_queue.h"

namespace checksum {

std::function<bool(std::size_t made)>& ThreadStartFault() {
  static std::function<bool(std::size_t made)> fault;
  return fault;
}

unsigned DefaultWorkers() { return std::clamp(platform::UsableProcessors(), 1u, 8u); }

void ChecksumFiles(const FileList& files, unsigned workers, const ParallelCallbacks& callbacks) {
  // Without workers the queue reads each file only when its turn comes; the workers start at once.
  CrcQueue queue(workers);
  for (const std::optional<platform::NativePath>& file : files) queue.Add(file);
  queue.Close();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) {
      queue.TakeNext();
      if (!callbacks.done(i, nullptr)) return;
      continue;
    }
    if (callbacks.starting) callbacks.starting(i);
    const FileCrc result = queue.TakeNext(callbacks.progress);
    if (!callbacks.done(i, &result)) return;
  }
}

}  // namespace checksum
