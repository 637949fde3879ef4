// The installation walk.
#include "catalogue/walk.h"

#include <vector>

#include "catalogue/quiet_observer.h"
#include "checksum/parallel_crc.h"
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

// Steps gathered before they are read: enough to keep every reader busy, few enough that a tree
// of a million files never has all its paths in memory at once.
constexpr std::size_t kBatchSteps = 4096;

// One step of a walk, in walk order: a file (with its key when its name is text) or a directory
// that could not be listed.
struct Step {
  platform::NativePath path;
  std::optional<std::u16string> key;
  platform::Error listing_error;  // not ok: a directory that could not be listed
};

// The walk's one driver: it gathers the steps as the listing finds them and has each batch read
// by the workers, telling the observer about every step in walk order.
class BatchWalker : public WalkObserver {
 public:
  BatchWalker(std::size_t root_length, Catalogue* entries, WalkObserver& report, unsigned workers)
      : m_rootLength(root_length), m_entries(entries), m_report(report), m_workers(workers) {}

  void AddFile(const platform::NativePath& full_path) {
    m_steps.push_back(Step{full_path, RelativeKey(full_path, m_rootLength), platform::Error()});
    if (m_steps.size() >= kBatchSteps) ReadBatch();
  }

  // The listing tells this walker first, so that the observer hears it in its place.
  void OnCannotList(const platform::Error& error) override {
    m_steps.push_back(Step{error.path(), std::nullopt, error});
  }

  // Reads the steps gathered so far and tells the observer about each.
  void ReadBatch() {
    checksum::FileList files;
    files.reserve(m_steps.size());
    for (const Step& step : m_steps) {
      files.push_back(step.key ? std::optional<platform::NativePath>(step.path) : std::nullopt);
    }
    checksum::ParallelCallbacks callbacks;
    callbacks.starting = [this](std::size_t i) { m_report.OnFile(m_steps[i].path); };
    callbacks.progress = [this](std::uint64_t bytes) { m_report.OnBytes(bytes); };
    callbacks.done = [this](std::size_t i, const checksum::FileCrc* file) {
      Tell(m_steps[i], file);
      return true;
    };
    checksum::ChecksumFiles(files, m_workers, callbacks);
    m_steps.clear();
  }

 private:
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
      m_entries->emplace(std::move(*step.key), file->crc);
    }
  }

  std::size_t m_rootLength;
  Catalogue* m_entries;
  WalkObserver& m_report;
  unsigned m_workers;
  std::vector<Step> m_steps;
};

}  // namespace

bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer, unsigned workers) {
  BatchWalker walker(game_directory.size(), entries, OrQuiet(observer), workers);
  const bool listed = ForEachFile(
      game_directory,
      [&walker](const platform::NativePath& full_path) { walker.AddFile(full_path); }, &walker);
  walker.ReadBatch();
  return listed;
}

}  // namespace catalogue
