// The installation walk.
#include "catalogue/walk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "catalogue/quiet_observer.h"
#include "checksum/crc_queue.h"
#include "platform/path_text.h"

namespace catalogue {

bool ForEachFile(const platform::NativePath& directory, const FileVisitor& visit,
                 WalkObserver* observer) {
  // The listing is collected first and closed before descending, so deep trees do not hold one
  // open directory handle per level.
  std::vector<platform::DirectoryEntry> listing;
  platform::Error error;
  const bool listed = platform::ListDirectory(
      directory, [&](const platform::DirectoryEntry& entry) { listing.push_back(entry); }, &error);
  if (!listed) {
    OrQuiet(observer).OnCannotList(error);
    return false;
  }
  for (const platform::DirectoryEntry& entry : listing) {
    const platform::NativePath full_path = directory + TAVRIN_NATIVE("/") + entry.name;
    if (entry.is_directory) {
      if (entry.name[0] != '.') ForEachFile(full_path, visit, observer);
    } else if (!entry.is_link_to_directory) {
      visit(full_path);
    }
  }
  return true;
}

std::optional<std::u16string> RelativeKey(const platform::NativePath& full_path,
                                          std::size_t root_length) {
  if (full_path.size() < root_length) return std::nullopt;
  return platform::ToUtf16(full_path.substr(root_length));
}

namespace {

// Steps found and not yet told: enough to keep every reader busy while the walk goes on, few
// enough that a tree of a million files never has all its paths in memory at once.
constexpr std::size_t kWindowSteps = 4096;

// Records sorted as soon as this many are read, while the workers still read: what is left to do
// after the last file is then only to merge these runs.
constexpr std::size_t kSortedRun = 256;

// The catalogue's key order (unsigned UTF-16 units, a proper prefix first), four units compared at
// once while they agree: keys of one folder share a long prefix.
bool KeyBefore(const std::u16string& a, const std::u16string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 4 <= common; i += 4) {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::memcpy(&left, a.data() + i, sizeof left);
    std::memcpy(&right, b.data() + i, sizeof right);
    if (left != right) break;
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return a.size() < b.size();
}

bool RecordBefore(const Catalogue::value_type& a, const Catalogue::value_type& b) {
  return KeyBefore(a.first, b.first);
}

// One step of a walk, in walk order: a file (with its key when its name is text) or a directory
// that could not be listed.
struct Step {
  platform::NativePath path;
  std::optional<std::u16string> key;
  platform::Error listing_error;  // not ok: a directory that could not be listed
};

// The walk's one driver: it hands each file to the readers as soon as the listing finds it, so
// that reading starts with the walk, and tells the observer about every step in walk order as
// the results come back.
class StreamingWalker : public WalkObserver {
 public:
  StreamingWalker(std::size_t root_length, Catalogue* entries, WalkObserver& report,
                  unsigned workers)
      : m_rootLength(root_length), m_entries(entries), m_report(report), m_queue(workers) {}

  void AddFile(const platform::NativePath& full_path) {
    std::optional<std::u16string> key = RelativeKey(full_path, m_rootLength);
    m_queue.Add(key ? std::optional<platform::NativePath>(full_path) : std::nullopt);
    m_steps.push_back(Step{full_path, std::move(key), platform::Error()});
    CatchUp();
  }

  // The listing tells this walker first, so that the observer hears it in its place.
  void OnCannotList(const platform::Error& error) override {
    m_queue.Add(std::nullopt);
    m_steps.push_back(Step{error.path(), std::nullopt, error});
  }

  // The walk is over: every step left is told.
  void Finish() {
    m_queue.Close();
    while (!m_steps.empty()) TellNext();
    AddRecords();
  }

 private:
  // Tells what is done already, and waits for the oldest steps while too many are held.
  void CatchUp() {
    while (m_queue.NextReady()) TellNext();
    while (m_steps.size() >= kWindowSteps) TellNext();
  }

  void TellNext() {
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (!step.key) {
      m_queue.TakeNext();
      Tell(step, nullptr);
      return;
    }
    m_report.OnFile(step.path);
    const checksum::FileCrc file = m_queue.TakeNext(m_progress);
    Tell(step, &file);
  }

  // What became of one step; file is its checksum, nullptr for a step that was not read.
  void Tell(Step& step, const checksum::FileCrc* file) {
    if (!step.listing_error.ok()) {
      m_report.OnCannotList(step.listing_error);
    } else if (file == nullptr) {
      m_report.OnFile(step.path);
      m_report.OnBadName(step.path);
    } else if (file->status != checksum::FileCrcStatus::kOk) {
      m_report.OnUnreadable(*file);
    } else {
      m_records.emplace_back(std::move(*step.key), file->crc);
      if (m_records.size() % kSortedRun == 0) {
        std::stable_sort(m_records.end() - kSortedRun, m_records.end(), RecordBefore);
      }
      if (m_records.size() >= kWindowSteps) AddRecords();
    }
  }

  // The records found so far, added in key order: the walk finds them in listing order, and the
  // catalogue takes records in order at once, but merges runs of records out of order again and
  // again. Every full run of kSortedRun is sorted already; the rest is sorted, then the runs are
  // merged pairwise. Sorts and merges are stable, so that of two records for one key the first
  // stays.
  void AddRecords() {
    const std::size_t count = m_records.size();
    const auto begin = m_records.begin();
    std::stable_sort(begin + static_cast<std::ptrdiff_t>(count - count % kSortedRun),
                     m_records.end(), RecordBefore);
    for (std::size_t width = kSortedRun; width < count; width *= 2) {
      for (std::size_t start = 0; start + width < count; start += 2 * width) {
        const std::size_t end = std::min(start + 2 * width, count);
        std::inplace_merge(begin + static_cast<std::ptrdiff_t>(start),
                           begin + static_cast<std::ptrdiff_t>(start + width),
                           begin + static_cast<std::ptrdiff_t>(end), RecordBefore);
      }
    }
    for (const auto& [key, crc] : m_records) m_entries->emplace(key, crc);
    m_records.clear();
  }

  std::size_t m_rootLength;
  Catalogue* m_entries;
  WalkObserver& m_report;
  checksum::CrcQueue m_queue;
  std::deque<Step> m_steps;                      // added to the queue, not told yet
  std::vector<Catalogue::value_type> m_records;  // read, not yet in the catalogue
  const checksum::ByteProgress m_progress = [this](std::uint64_t bytes) {
    m_report.OnBytes(bytes);
  };
};

}  // namespace

bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer, unsigned workers) {
  StreamingWalker walker(game_directory.size(), entries, OrQuiet(observer), workers);
  const bool listed = ForEachFile(
      game_directory,
      [&walker](const platform::NativePath& full_path) { walker.AddFile(full_path); }, &walker);
  walker.Finish();
  return listed;
}

}  // namespace catalogue
