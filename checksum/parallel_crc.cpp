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

namespace {

// Files handed to the queue ahead of the one reported: the workers never run dry, and the queue's
// copies of the paths stay few however long the list.
constexpr std::size_t kFilesAhead = 4096;

}  // namespace

void ChecksumFiles(const FileList& files, unsigned workers, const ParallelCallbacks& callbacks) {
  // Without workers the queue reads each file only when its turn comes; the workers start at once.
  CrcQueue queue(workers);
  std::size_t added = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (added < files.size()) {
      for (; added < files.size() && added < i + kFilesAhead; ++added) queue.Add(files[added]);
      if (added == files.size()) queue.Close();
    }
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
