// The worker pool behind CrcQueue: files taken by the workers in the order they were added, each
// read whole or, when its handle shows it large, in ranges shared by every worker; the results
// handed back on the adding thread in the same order.
#include "checksum/crc_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "checksum/crc32_combine.h"
#include "checksum/parallel_crc.h"

namespace checksum {
namespace {

// A large file read by several workers at once: its one handle, through which every range is
// read (a file renamed over the name meanwhile is not seen, so the ranges give the CRC of one
// version, as a single read from the start does), and its ranges handed out in turn. The last
// range reads to the file's end, as a whole-file read does.
struct SplitFile {
  std::size_t file = 0;
  platform::NativePath path;  // read again from its start when it shrank meanwhile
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

// How many files past the one needed the adding thread lets finish before it is woken.
constexpr std::size_t kLookaheadFiles = 64;

// What a worker takes next: a range of a split file, or a file to open.
struct Task {
  SplitFile* split = nullptr;
  std::size_t index = 0;  // the range of split, or the file
  platform::NativePath path;
  bool none = true;
};

}  // namespace

class CrcPool {
 public:
  explicit CrcPool(unsigned workers) { StartWorkers(workers); }
  ~CrcPool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }
  CrcPool(const CrcPool&) = delete;
  CrcPool& operator=(const CrcPool&) = delete;

  // The worker threads that could be started; with none, nothing would ever be read.
  std::size_t workers() const { return m_threads.size(); }

  void Add(std::optional<platform::NativePath> file) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      Slot& slot = m_slots.emplace_back();
      if (file) {
        slot.file = std::move(*file);
        wake = m_idle > 0;
      } else {
        slot.done = true;  // an empty slot: nothing to read, only its place to keep
        AdvanceDonePrefix();
      }
    }
    if (wake) m_work.notify_one();
  }

  void Close() {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_closed = true;
      wake = m_idle > 0;
    }
    if (wake) m_work.notify_all();
  }

  bool NextReady() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_donePrefix > m_first;
  }

  // Waits for the oldest file, passing on the bytes read meanwhile; its result.
  FileCrc TakeNext(const ByteProgress& progress) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::size_t file = m_first;
    if (m_donePrefix <= file) {
      // The adding thread is usually quicker than the readers. Waking it for every small file
      // costs two system calls and a switch each; waiting for a batch beyond the one needed
      // costs nothing, as the readers go on meanwhile.
      m_wakeAt = std::min(file + 1 + kLookaheadFiles, End());
      while (m_donePrefix <= file) {
        m_changed.wait_for(lock, std::chrono::milliseconds(100));
        lock.unlock();
        PassOnBytes(progress);
        lock.lock();
        // Past a timeout the batch is not awaited further: the file needed is.
        if (m_donePrefix <= file) m_wakeAt = file + 1;
      }
    }
    FileCrc result = std::move(m_slots.front().result);
    m_slots.pop_front();
    ++m_first;
    lock.unlock();
    PassOnBytes(progress);
    return result;
  }

 private:
  // A file added and not yet taken back.
  struct Slot {
    platform::NativePath file;  // moved to the worker that reads it
    FileCrc result;
    bool done = false;
  };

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
        StartFile(task.index, std::move(task.path));
      }
    }
  }

  // A range of a file being split comes first (so that it is done soonest, as the results are
  // taken in order), then the next file. While another worker is still finding out whether its
  // file is to be split, or more files may still be added, an idle worker waits.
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
      // Empty slots are done when added and may be taken back before any worker passed them.
      m_nextFile = std::max(m_nextFile, m_first);
      while (m_nextFile < End() && SlotOf(m_nextFile).done) ++m_nextFile;  // empty slots
      if (m_nextFile < End()) {
        task.index = m_nextFile++;
        task.path = std::move(SlotOf(task.index).file);
        task.none = false;
        ++m_opening;
        return task;
      }
      if (m_closed && m_opening == 0) return task;
      ++m_idle;
      m_work.wait(lock);
      --m_idle;
    }
  }

  // Opens file and reads it whole, or, when it is large, offers its ranges to every worker.
  void StartFile(std::size_t file, platform::NativePath path) {
    FileCrc result;
    std::int64_t size = -1;
    platform::File handle = platform::OpenForChunks(path, kChunkBytes, &size, &result.error);
    if (!handle) {
      Opened(nullptr);
      result.status = FileCrcStatus::kCannotOpen;
      Finish(file, std::move(result));
      return;
    }
    if (size >= 0 && static_cast<std::uint64_t>(size) >= kSplitBytes) {
      auto split = std::make_unique<SplitFile>();
      split->file = file;
      split->path = std::move(path);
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
    Finish(finished->file, joined ? *joined : CrcOfFile(finished->path));
  }

  void Finish(std::size_t file, FileCrc result) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      Slot& slot = SlotOf(file);
      slot.result = std::move(result);
      slot.done = true;
      const std::size_t before = m_donePrefix;
      AdvanceDonePrefix();
      wake = before < m_wakeAt && m_donePrefix >= m_wakeAt;
    }
    if (wake) m_changed.notify_one();
  }

  // With the mutex held, as for every member below.
  std::size_t End() const { return m_first + m_slots.size(); }
  Slot& SlotOf(std::size_t file) { return m_slots[file - m_first]; }
  void AdvanceDonePrefix() {
    while (m_donePrefix < End() && SlotOf(m_donePrefix).done) ++m_donePrefix;
  }

  // Without progress (an empty slot taken) nothing is counted as told: the bytes the workers read
  // meanwhile go to the next result taken with progress.
  void PassOnBytes(const ByteProgress& progress) {
    if (!progress) return;
    const std::uint64_t now = m_bytes.load();
    if (now > m_reported) progress(now - m_reported);
    m_reported = now;
  }

  std::deque<Slot> m_slots;  // the files from m_first on, added and not yet taken back
  std::size_t m_first = 0;
  std::vector<std::unique_ptr<SplitFile>> m_splits;  // files whose ranges are being read
  std::size_t m_nextFile = 0;                        // the next file for a worker to open
  std::size_t m_opening = 0;                         // files taken whose size is not known yet
  std::size_t m_idle = 0;        // workers waiting for a file or a split file's ranges
  std::size_t m_donePrefix = 0;  // every file before it is done
  std::size_t m_wakeAt = 0;      // the adding thread waits for m_donePrefix to reach it
  bool m_closed = false;
  bool m_stop = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;  // for the adding thread
  std::condition_variable m_work;     // for idle workers
  std::atomic<std::uint64_t> m_bytes{0};
  const ByteProgress m_count = [this](std::uint64_t bytes) { m_bytes += bytes; };
  std::uint64_t m_reported = 0;  // adding thread only
  std::vector<std::thread> m_threads;
};

CrcQueue::CrcQueue(unsigned workers) {
  if (workers <= 1) return;
  m_pool = std::make_unique<CrcPool>(std::min(workers, kMaxWorkers));
  if (m_pool->workers() == 0) m_pool.reset();
}

CrcQueue::~CrcQueue() = default;

void CrcQueue::Add(std::optional<platform::NativePath> file) {
  ++m_added;
  if (m_pool) {
    m_pool->Add(std::move(file));
  } else {
    m_alone.push_back(std::move(file));
  }
}

void CrcQueue::Close() {
  if (m_pool) m_pool->Close();
}

bool CrcQueue::NextReady() const {
  if (waiting() == 0) return false;
  return !m_pool || m_pool->NextReady();
}

FileCrc CrcQueue::TakeNext(const ByteProgress& progress) {
  ++m_taken;
  if (m_pool) return m_pool->TakeNext(progress);
  const std::optional<platform::NativePath> file = std::move(m_alone.front());
  m_alone.pop_front();
  return file ? CrcOfFile(*file, progress) : FileCrc();
}

}  // namespace checksum
