// The installation walk.
#include "catalogue/walk.h"

#include <vector>

#include "checksum/file_crc.h"
#include "checksum/parallel_crc.h"
#include "platform/path_text.h"

namespace catalogue {
namespace {

SkipReason ReasonFor(checksum::FileCrcStatus status) {
  switch (status) {
    case checksum::FileCrcStatus::kReadError:
      return SkipReason::kReadError;
    case checksum::FileCrcStatus::kNoMemory:
      return SkipReason::kNoMemory;
    default:
      return SkipReason::kCannotOpen;
  }
}

}  // namespace

bool ForEachFile(const platform::NativePath& directory, const FileVisitor& visit,
                 WalkObserver* observer) {
  // The listing is collected first and closed before descending, so deep trees do not hold one
  // open directory handle per level.
  std::vector<platform::DirectoryEntry> listing;
  platform::ErrorCode error = 0;
  const bool listed = platform::ListDirectory(
      directory, [&](const platform::DirectoryEntry& entry) { listing.push_back(entry); }, &error);
  if (!listed) {
    if (observer) observer->OnSkipped(directory, SkipReason::kCannotList, error);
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

// One step of a walk, in walk order: a file to checksum (with its key), a file without a key, or
// a directory that could not be listed.
struct Step {
  platform::NativePath path;
  std::optional<std::u16string> key;  // a file with a name that is text
  bool is_file = true;
  platform::ErrorCode error = 0;  // a directory that could not be listed
};

// Remembers what the listing found and what it could not list, in order.
class StepRecorder : public WalkObserver {
 public:
  void OnSkipped(const platform::NativePath& path, SkipReason, platform::ErrorCode error) override {
    steps.push_back(Step{path, std::nullopt, false, error});
  }
  std::vector<Step> steps;
};

// The files read one after another as the listing reaches them: no list of the tree is kept.
bool WalkOneByOne(const platform::NativePath& game_directory, Catalogue* entries,
                  WalkObserver* report) {
  const checksum::ByteProgress progress = [report](std::uint64_t bytes) { report->OnBytes(bytes); };
  return ForEachFile(
      game_directory,
      [&](const platform::NativePath& full_path) {
        report->OnFile(full_path);
        std::optional<std::u16string> key = RelativeKey(full_path, game_directory.size());
        if (!key) {
          report->OnSkipped(full_path, SkipReason::kBadName, 0);
          return;
        }
        const checksum::FileCrc file = checksum::CrcOfFile(full_path, progress);
        if (file.status != checksum::FileCrcStatus::kOk) {
          report->OnSkipped(full_path, ReasonFor(file.status), file.error);
          return;
        }
        entries->emplace(std::move(*key), file.crc);
      },
      report);
}

// The tree listed first, then its files read by several threads; the observer hears the same
// things in the same order as from WalkOneByOne.
bool WalkInParallel(const platform::NativePath& game_directory, Catalogue* entries,
                    WalkObserver* report, unsigned workers) {
  StepRecorder recorder;
  const bool listed = ForEachFile(
      game_directory,
      [&](const platform::NativePath& full_path) {
        recorder.steps.push_back(
            Step{full_path, RelativeKey(full_path, game_directory.size()), true, 0});
      },
      &recorder);
  checksum::FileList files;
  files.reserve(recorder.steps.size());
  for (const Step& step : recorder.steps) {
    files.push_back(step.key ? std::optional<platform::NativePath>(step.path) : std::nullopt);
  }
  checksum::ParallelCallbacks callbacks;
  callbacks.starting = [&](std::size_t i) { report->OnFile(recorder.steps[i].path); };
  callbacks.progress = [report](std::uint64_t bytes) { report->OnBytes(bytes); };
  callbacks.done = [&](std::size_t i, const checksum::FileCrc* file) {
    Step& step = recorder.steps[i];
    if (!step.is_file) {
      report->OnSkipped(step.path, SkipReason::kCannotList, step.error);
    } else if (file == nullptr) {
      report->OnFile(step.path);
      report->OnSkipped(step.path, SkipReason::kBadName, 0);
    } else if (file->status != checksum::FileCrcStatus::kOk) {
      report->OnSkipped(step.path, ReasonFor(file->status), file->error);
    } else {
      entries->emplace(std::move(*step.key), file->crc);
    }
    return true;
  };
  checksum::ChecksumFiles(files, workers, callbacks);
  return listed;
}

}  // namespace

bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer, unsigned workers) {
  WalkObserver quiet;
  WalkObserver* report = observer != nullptr ? observer : &quiet;
  if (workers <= 1) return WalkOneByOne(game_directory, entries, report);
  return WalkInParallel(game_directory, entries, report, workers);
}

}  // namespace catalogue
