// Entry-by-entry verification.
#include "verify/verify.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "catalogue/game_files.h"
#include "catalogue/quiet_observer.h"
#include "catalogue/walk.h"
#include "checksum/climbs_out.h"
#include "checksum/parallel_crc.h"
#include "platform/path_text.h"

namespace verify {
namespace {

using catalogue::Catalogue;

bool IsAbsent(platform::ErrorCode error) {
  return error == ENOENT || error == ENOTDIR || error == EISDIR;
}

// A key that may not be opened is reported as missing.
Problem NeverOpened(const std::u16string& key, std::uint32_t expected) {
  Problem problem;
  problem.path = key;
  problem.expected = expected;
  return problem;
}

}  // namespace

std::optional<Problem> ProblemOf(const std::u16string& key, std::uint32_t expected,
                                 const checksum::FileCrc& file) {
  Problem problem = NeverOpened(key, expected);
  problem.actual = file.crc;
  problem.error = file.error;
  switch (file.status) {
    case checksum::FileCrcStatus::kOk:
      if (file.crc == expected) return std::nullopt;
      problem.kind = ProblemKind::kDiffering;
      return problem;
    case checksum::FileCrcStatus::kCannotOpen:
      problem.kind = IsAbsent(file.error.code()) ? ProblemKind::kMissing : ProblemKind::kUnreadable;
      return problem;
    case checksum::FileCrcStatus::kReadError:
      problem.kind = ProblemKind::kUnreadable;
      problem.opened = true;
      return problem;
    case checksum::FileCrcStatus::kNoMemory:
      problem.kind = ProblemKind::kUnreadable;
      return problem;
  }
  return problem;
}

std::optional<platform::NativePath> EntryPath(const platform::NativePath& game_directory,
                                              const std::u16string& key) {
  // Without its leading "/", "x" would name the sibling game_directory + "x".
  if (key.empty() || key[0] != u'/' || checksum::ClimbsOut(key)) return std::nullopt;
  std::optional<platform::NativePath> native = platform::FromUtf16(key);
  if (!native) return std::nullopt;
  return game_directory + *native;
}

std::optional<Problem> CheckEntry(const platform::NativePath& game_directory,
                                  const std::u16string& key, std::uint32_t expected,
                                  const checksum::ByteProgress& progress) {
  return CheckEntryAt(EntryPath(game_directory, key), key, expected, progress);
}

std::optional<Problem> CheckEntryAt(const std::optional<platform::NativePath>& full_path,
                                    const std::u16string& key, std::uint32_t expected,
                                    const checksum::ByteProgress& progress) {
  if (!full_path) return NeverOpened(key, expected);
  return ProblemOf(key, expected, checksum::CrcOfFile(*full_path, progress));
}

namespace {

// Entries checked per round of the worker pool: enough to keep every thread busy, few enough that
// a catalogue of a million entries never has its full paths in memory at once.
constexpr std::size_t kBatchEntries = 4096;

// One round: the entries of batch checked by the pool, in order; false once the observer stopped.
bool VerifyBatch(const std::vector<Catalogue::value_type>& batch, const checksum::FileList& files,
                 unsigned workers, VerifyObserver* observer, VerifyReport* report) {
  checksum::ParallelCallbacks callbacks;
  callbacks.starting = [&](std::size_t i) { observer->OnEntry(*files[i]); };
  callbacks.progress = [&](std::uint64_t bytes) {
    report->bytes += bytes;
    observer->OnBytes(bytes);
  };
  callbacks.done = [&](std::size_t i, const checksum::FileCrc* file) {
    const auto& [key, expected] = batch[i];
    if (file == nullptr) observer->OnEntry(platform::NativePath());  // a key never opened
    ++report->files;
    const std::optional<Problem> problem =
        file != nullptr ? ProblemOf(key, expected, *file) : NeverOpened(key, expected);
    if (problem) {
      report->problems.push_back(*problem);
      report->stopped = !observer->OnProblem(*problem);
    }
    if (!report->stopped) report->stopped = !observer->KeepChecking();
    return !report->stopped;
  };
  checksum::ChecksumFiles(files, workers, callbacks);
  return !report->stopped;
}

}  // namespace

VerifyReport VerifyEntries(const platform::NativePath& game_directory, const Catalogue& entries,
                           VerifyObserver* observer, unsigned workers) {
  VerifyObserver& report_to = catalogue::OrQuiet(observer);
  VerifyReport report;
  std::vector<Catalogue::value_type> batch;
  checksum::FileList files;
  for (auto entry = entries.begin(); entry != entries.end();) {
    batch.clear();
    files.clear();
    for (; entry != entries.end() && batch.size() < kBatchEntries; ++entry) {
      batch.push_back(*entry);
      files.push_back(EntryPath(game_directory, entry->first));
    }
    if (!VerifyBatch(batch, files, workers, &report_to, &report)) break;
  }
  return report;
}

std::uint64_t PresentBytes(const platform::NativePath& game_directory,
                           const catalogue::Catalogue& entries) {
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    if (auto path = EntryPath(game_directory, entry.first)) {
      total += static_cast<std::uint64_t>(std::max<std::int64_t>(platform::PathSize(*path), 0));
    }
  }
  return total;
}

std::vector<Problem> FindUnlisted(const platform::NativePath& game_directory,
                                  const catalogue::Catalogue& entries) {
  // Written after installation, by this tool and by the game: never a stray file.
  const std::u16string written_later[] = {catalogue::GameFileKey(catalogue::kMarkerName),
                                          catalogue::GameFileKey(catalogue::kRunLogName)};
  std::vector<Problem> unlisted;
  catalogue::ForEachFile(
      game_directory,
      [&](const platform::NativePath& full_path) {
        std::optional<std::u16string> key =
            catalogue::RelativeKey(full_path, game_directory.size());
        if (key && entries.count(*key) > 0) return;
        if (key && std::find(std::begin(written_later), std::end(written_later), *key) !=
                       std::end(written_later)) {
          return;
        }
        Problem problem;
        problem.kind = ProblemKind::kUnlisted;
        problem.path = key ? *key
                           : u"/" + *platform::ToUtf16(platform::FromUtf8(platform::ToDisplay(
                                        full_path.substr(game_directory.size() + 1))));
        unlisted.push_back(problem);
      },
      nullptr);
  return unlisted;
}

}  // namespace verify
