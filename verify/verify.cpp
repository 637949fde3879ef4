// Entry-by-entry verification.
#include "verify/verify.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <iterator>
#include <utility>

#include "catalogue/game_files.h"
#include "catalogue/quiet_observer.h"
#include "catalogue/walk.h"
#include "checksum/climbs_out.h"
#include "checksum/crc_queue.h"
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

// Entries handed to the readers and not yet reported: enough to keep every thread busy, few
// enough that a catalogue of a million entries never has its full paths in memory at once.
constexpr std::size_t kWindowEntries = 4096;

// An entry handed to the readers: its record and the path it is read at (nothing: never opened).
struct PendingEntry {
  Catalogue::value_type record;
  std::optional<platform::NativePath> path;
};

// Hands each entry to the readers as soon as its path is made, so that reading starts at once,
// and reports the results in key order as they come back.
class EntryChecker {
 public:
  EntryChecker(unsigned workers, VerifyObserver* observer, VerifyReport* report)
      : m_queue(workers), m_observer(observer), m_report(report) {}

  // False once the observer stopped.
  bool Add(Catalogue::value_type record, std::optional<platform::NativePath> path) {
    m_queue.Add(path);
    m_pending.push_back(PendingEntry{std::move(record), std::move(path)});
    while (m_queue.NextReady()) {
      if (!ReportNext()) return false;
    }
    while (m_pending.size() >= kWindowEntries) {
      if (!ReportNext()) return false;
    }
    return true;
  }

  void Finish() {
    m_queue.Close();
    while (!m_pending.empty() && ReportNext()) {
    }
  }

 private:
  bool ReportNext() {
    const PendingEntry entry = std::move(m_pending.front());
    m_pending.pop_front();
    const auto& [key, expected] = entry.record;
    std::optional<Problem> problem;
    if (entry.path) {
      m_observer->OnEntry(*entry.path);
      problem = ProblemOf(key, expected, m_queue.TakeNext(m_progress));
    } else {
      m_queue.TakeNext();
      m_observer->OnEntry(platform::NativePath());  // a key never opened
      problem = NeverOpened(key, expected);
    }
    ++m_report->files;
    if (problem) {
      m_report->problems.push_back(*problem);
      m_report->stopped = !m_observer->OnProblem(*problem);
    }
    if (!m_report->stopped) m_report->stopped = !m_observer->KeepChecking();
    return !m_report->stopped;
  }

  checksum::CrcQueue m_queue;
  std::deque<PendingEntry> m_pending;
  VerifyObserver* m_observer;
  VerifyReport* m_report;
  const checksum::ByteProgress m_progress = [this](std::uint64_t bytes) {
    m_report->bytes += bytes;
    m_observer->OnBytes(bytes);
  };
};

}  // namespace

VerifyReport VerifyEntries(const platform::NativePath& game_directory, const Catalogue& entries,
                           VerifyObserver* observer, unsigned workers) {
  VerifyReport report;
  EntryChecker checker(workers, &catalogue::OrQuiet(observer), &report);
  for (const Catalogue::value_type& entry : entries) {
    if (!checker.Add(entry, EntryPath(game_directory, entry.first))) return report;
  }
  checker.Finish();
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
