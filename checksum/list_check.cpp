// Reading a checksum list and checking each file it names.
#include "checksum/list_check.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/file_crc.h"
#include "platform/path_text.h"

namespace checksum {
namespace {

constexpr std::size_t kListChunk = std::size_t{64} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Collects the lines of a list from chunks, keeping at most kMaxListLine bytes of each.
class LineSplitter {
 public:
  LineSplitter(const platform::NativePath& root, ListCheckObserver* observer,
               const CheckOptions& options, ListCheck* result)
      : m_root(root), m_observer(observer), m_options(options), m_result(result) {}

  void Feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') {
        EndLine();
      } else if (m_line.size() < kMaxListLine) {
        m_line += data[i];
      } else {
        m_overlong = true;
      }
    }
  }

  // A last line without a line end still counts.
  void Finish() {
    if (!m_line.empty() || m_overlong) EndLine();
  }

 private:
  void EndLine() {
    ++m_number;
    // Windows editors start UTF-8 text with a byte-order mark; it belongs to no name.
    if (m_number == 1 && m_line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
      m_line.erase(0, kByteOrderMark.size());
    }
    HandleLine();
    m_line.clear();
    m_overlong = false;
  }

  void HandleLine() {
    if (!m_overlong && IsPassedOver()) return;
    const std::optional<ListEntry> entry = m_overlong ? std::nullopt : ParseEntry();
    if (!entry) {
      ++m_result->bad_lines;
      if (m_observer != nullptr) m_observer->OnBadLine(m_number);
      return;
    }
    const EntryCheck check = CheckEntry(*entry, m_root);
    if (m_options.ignore_missing && IsMissing(check)) {
      ++m_result->missing_ignored;
      return;
    }
    Count(check.status);
    if (m_observer != nullptr) m_observer->OnEntry(*entry, check);
  }

  // Blank lines, and the comments of the list's form (ListFormat says which, and how a ";"
  // comment decides the form).
  bool IsPassedOver() {
    if (m_line.empty() || m_line == "\r") return true;
    ListFormat& format = m_result->format;
    if (m_line.front() == ';' && format == ListFormat::kUnknown) format = ListFormat::kSfv;
    if (m_line.front() == ';') return format == ListFormat::kSfv;
    return m_line.front() == '#' && format != ListFormat::kSfv;
  }

  // The line read in the list's form; while that is unknown, in either, and the one that reads
  // it becomes the list's.
  std::optional<ListEntry> ParseEntry() {
    ListFormat& format = m_result->format;
    if (format == ListFormat::kSfv) return ParseSfvLine(m_line);
    std::optional<ListEntry> entry = ParseListLine(m_line);
    if (format == ListFormat::kChecksum) return entry;
    if (entry) {
      format = ListFormat::kChecksum;
      return entry;
    }
    entry = ParseSfvLine(m_line);
    if (entry) format = ListFormat::kSfv;
    return entry;
  }

  static bool IsMissing(const EntryCheck& check) {
    return check.status == CheckStatus::kCannotRead && check.error.code() == ENOENT;
  }

  void Count(CheckStatus status) {
    switch (status) {
      case CheckStatus::kMatch:
        ++m_result->matched;
        return;
      case CheckStatus::kMismatch:
        ++m_result->mismatched;
        return;
      case CheckStatus::kCannotRead:
      case CheckStatus::kOutsideRoot:
      case CheckStatus::kNoMemory:
        ++m_result->unreadable;
        return;
    }
  }

  const platform::NativePath& m_root;
  ListCheckObserver* m_observer;
  const CheckOptions& m_options;
  ListCheck* m_result;
  std::string m_line;
  bool m_overlong = false;
  std::uint64_t m_number = 0;
};

}  // namespace

platform::NativePath ListedPath(const platform::NativePath& root, const std::string& name) {
  platform::NativePath native = platform::FromUtf8(name);
  if (root.empty()) return native;
  if (!name.empty() && name.front() == '/') return root + native;
  return root + TAVRIN_NATIVE("/") + native;
}

EntryCheck CheckEntry(const ListEntry& entry, const platform::NativePath& root) {
  EntryCheck check;
  if (!root.empty() && ClimbsOut(entry.name)) {
    check.status = CheckStatus::kOutsideRoot;
    return check;
  }
  const FileCrc file = CrcOfFile(ListedPath(root, entry.name));
  switch (file.status) {
    case FileCrcStatus::kOk:
      check.status = file.crc == entry.crc ? CheckStatus::kMatch : CheckStatus::kMismatch;
      break;
    case FileCrcStatus::kCannotOpen:
    case FileCrcStatus::kReadError:
      check.status = CheckStatus::kCannotRead;
      check.error = file.error;
      break;
    case FileCrcStatus::kNoMemory:
      check.status = CheckStatus::kNoMemory;
      break;
  }
  return check;
}

ListCheck CheckList(platform::File& list, const platform::NativePath& root,
                    ListCheckObserver* observer, const CheckOptions& options) {
  ListCheck result;
  LineSplitter lines(root, observer, options, &result);
  std::vector<char> chunk(kListChunk);
  for (;;) {
    platform::Error error;
    const std::size_t got = list.Read(chunk.data(), chunk.size(), &error);
    lines.Feed(chunk.data(), got);
    if (!error.ok()) {
      result.read_error = error;
      return result;
    }
    if (got < chunk.size()) break;
  }
  lines.Finish();
  return result;
}

}  // namespace checksum
