// The worker pool behind ChecksumFiles: files taken by the workers in order, each read whole or,
// when its handle shows it large, in ranges shared by every worker; the results gathered back on
// the calling thread in file order.
#include "checksum/parallel_crc.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "checksum/crc32_combine.h"

namespace checksum {
namespace {

// A large file read by several workers at once: its one handle, through which every range is
// read (a file renamed over the name meanwhile is not seen, so the ranges give the CRC of one
// version, as a single read from the start does), and its ranges handed out in turn. The last
// range reads to the file's end, as a whole-file read does.
struct SplitFile {
  std::size_t file = 0;
  platform::File handle;
  std::size_t ranges = 0;
  std::size_t next = 0;  // the next range to hand out
  std::size_t left = 0;  // ranges not done yet
  std::vector<FileCrc> results;
};

std::size_t RangesOf(std::uint64_t size) {
  return static_cast<std::size_t>((size + kRangeBytes - 1) / kRangeBytes);
}

// The ranges of one file joined. Nothing when a range came back short of its length: the file
// shrank while it was read, and only a read from its start can say what it holds now.
std::optional<FileCrc> Join(const SplitFile& split) {
  FileCrc joined;
  for (std::size_t i = 0; i < split.ranges; ++i) {
    const FileCrc& part = split.results[i];
    if (part.status != FileCrcStatus::kOk) {
      joined.status = part.status;
      joined.error = part.error;
      return joined;
    }
    if (i + 1 < split.ranges && part.size != kRangeBytes) return std::nullopt;
    joined.crc = Crc32Combine(joined.crc, part.crc, part.size);
    joined.size += part.size;
  }
  return joined;
}

// How many files past the one needed the calling thread lets finish before it is woken.
constexpr std::size_t kLookaheadFiles = 64;

// What a worker takes next: a range of a split file, or a file to open.
struct Task {
  SplitFile* split = nullptr;
  std::size_t index = 0;  // the range of split, or the file
  bool none = true;
};

class Pool {
 public:
  Pool(const FileList& files, unsigned workers)
      : m_files(files), m_results(files.size()), m_done(files.size(), false) {
    StartWorkers(workers);
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The worker threads that could be started; with none, nothing would ever be read.
  std::size_t workers() const { return m_threads.size(); }

  // Waits for file, passing on the bytes read meanwhile; the file's result.
  FileCrc Result(std::size_t file, const ByteProgress& progress) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_donePrefix <= file) {
        // The calling thread is usually quicker than the readers. Waking it for every small
        // file costs two system calls and a switch each; waiting for a batch beyond the one
        // needed costs nothing, as the readers go on meanwhile.
        m_wakeAt = std::min(file + 1 + kLookaheadFiles, m_files.size());
        while (m_donePrefix <= file) {
          m_changed.wait_for(lock, std::chrono::milliseconds(100));
          lock.unlock();
          PassOnBytes(progress);
          lock.lock();
          // Past a timeout the batch is not awaited further: the file needed is.
          if (m_donePrefix <= file) m_wakeAt = file + 1;
        }
      }
    }
    PassOnBytes(progress);
    return m_results[file];
  }

 private:
  // Starts up to wanted workers, as many as the system allows. A refusal is no error: the threads
  // already running share the work, and must not be left unjoined by an exception. As many as
  // asked even for fewer files: one large file is read by all of them.
  void StartWorkers(std::size_t wanted) {
    try {
      m_threads.reserve(wanted);
      while (m_threads.size() < wanted) {
        const std::function<bool(std::size_t)>& fault = ThreadStartFault();
        if (fault && fault(m_threads.size())) {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        m_threads.emplace_back([this] { Work(); });
      }
    } catch (const std::system_error&) {
      // EAGAIN: the process limit, or no room for the thread's stack; the workers made suffice.
    } catch (const std::bad_alloc&) {
      // The thread's own state could not be allocated: the same as a refused thread.
    }
  }

  void Work() {
    for (Task task = Take(); !task.none; task = Take()) {
      if (task.split != nullptr) {
        ReadRange(task.split, task.index);
      } else {
        StartFile(task.index);
      }
    }
  }

  // A range of a file being split comes first (so that it is done soonest, as the calling thread
  // reports in order), then the next file. While another worker is still finding out whether its
  // file is to be split, an idle worker waits: the file may be the only large one.
  Task Take() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      Task task;
      if (m_stop) return task;
      for (const std::unique_ptr<SplitFile>& split : m_splits) {
        if (split->next < split->ranges) {
          task.split = split.get();
          task.index = split->next++;
          task.none = false;
          return task;
        }
      }
      if (m_nextFile < m_files.size()) {
        task.index = m_nextFile++;
        task.none = false;
        ++m_opening;
        return task;
      }
      if (m_opening == 0) return task;
      ++m_idle;
      m_work.wait(lock);
      --m_idle;
    }
  }

  // Opens file and reads it whole, or, when it is large, offers its ranges to every worker.
  void StartFile(std::size_t file) {
    if (!m_files[file]) {  // an empty slot: nothing to read, only its place to fill
      Opened(nullptr);
      Finish(file, FileCrc());
      return;
    }
    FileCrc result;
    std::int64_t size = -1;
    platform::File handle =
        platform::OpenForChunks(*m_files[file], kChunkBytes, &size, &result.error);
    if (!handle) {
      Opened(nullptr);
      result.status = FileCrcStatus::kCannotOpen;
      Finish(file, result);
      return;
    }
    if (size >= 0 && static_cast<std::uint64_t>(size) >= kSplitBytes) {
      auto split = std::make_unique<SplitFile>();
      split->file = file;
      split->handle = std::move(handle);
      split->ranges = RangesOf(static_cast<std::uint64_t>(size));
      split->left = split->ranges;
      split->results.resize(split->ranges);
      Opened(std::move(split));
      return;
    }
    Opened(nullptr);
    Finish(file, CrcOfOpenFile(handle, size, m_count));
  }

  // A worker knows whether its file is split; waiting workers may take its ranges or give up.
  void Opened(std::unique_ptr<SplitFile> split) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      --m_opening;
      if (split) m_splits.push_back(std::move(split));
      wake = m_idle > 0;
    }
    if (wake) m_work.notify_all();
  }

  void ReadRange(SplitFile* split, std::size_t range) {
    const bool last = range + 1 == split->ranges;
    FileCrc result =
        CrcOfRange(split->handle, range * kRangeBytes, last ? UINT64_MAX : kRangeBytes, m_count);
    std::unique_ptr<SplitFile> finished;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      split->results[range] = std::move(result);
      if (--split->left > 0) return;
      const auto at = std::find_if(m_splits.begin(), m_splits.end(),
                                   [split](const auto& held) { return held.get() == split; });
      finished = std::move(*at);
      m_splits.erase(at);
    }
    finished->handle = platform::File();  // closed before the file is read again, if it must be
    std::optional<FileCrc> joined = Join(*finished);
    Finish(finished->file, joined ? *joined : CrcOfFile(*m_files[finished->file]));
  }

  void Finish(std::size_t file, FileCrc result) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_results[file] = std::move(result);
      m_done[file] = true;
      const std::size_t before = m_donePrefix;
      while (m_donePrefix < m_files.size() && m_done[m_donePrefix]) ++m_donePrefix;
      wake = before < m_wakeAt && m_donePrefix >= m_wakeAt;
    }
    if (wake) m_changed.notify_one();
  }

  void PassOnBytes(const ByteProgress& progress) {
    const std::uint64_t now = m_bytes.load();
    if (progress && now > m_reported) progress(now - m_reported);
    m_reported = now;
  }

  const FileList& m_files;
  std::vector<FileCrc> m_results;
  std::vector<bool> m_done;
  std::vector<std::unique_ptr<SplitFile>> m_splits;  // files whose ranges are being read
  std::size_t m_nextFile = 0;
  std::size_t m_opening = 0;     // files taken whose size is not known yet
  std::size_t m_idle = 0;        // workers waiting for a split file's ranges
  std::size_t m_donePrefix = 0;  // every file before it is done
  std::size_t m_wakeAt = 0;      // the calling thread waits for m_donePrefix to reach it
  bool m_stop = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;  // for the calling thread
  std::condition_variable m_work;     // for idle workers
  std::atomic<std::uint64_t> m_bytes{0};
  const ByteProgress m_count = [this](std::uint64_t bytes) { m_bytes += bytes; };
  std::uint64_t m_reported = 0;  // calling thread only
  std::vector<std::thread> m_threads;
};

}  // namespace

std::function<bool(std::size_t made)>& ThreadStartFault() {
  static std::function<bool(std::size_t made)> fault;
  return fault;
}

unsigned DefaultWorkers() { return std::clamp(platform::UsableProcessors(), 1u, 8u); }

void ChecksumFiles(const FileList& files, unsigned workers, const ParallelCallbacks& callbacks) {
  // The sequential path reads each file only when its turn comes; the pool starts at once.
  std::optional<Pool> pool;
  if (workers > 1) pool.emplace(files, std::min(workers, kMaxWorkers));
  if (pool && pool->workers() == 0) pool.reset();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) {
      if (!callbacks.done(i, nullptr)) return;
      continue;
    }
    if (callbacks.starting) callbacks.starting(i);
    const FileCrc result =
        pool ? pool->Result(i, callbacks.progress) : CrcOfFile(*files[i], callbacks.progress);
    if (!callbacks.done(i, &result)) return;
  }
}

}  // namespace checksum
