// A support bundle's verification report: the archive's directory listed for the one entry, the
// entry refused when its recorded size is beyond the bound, and read through a counter that ends
// it one byte past the bound. minizip itself stops at the recorded size (a bomb that claims little
// then fails its CRC-32 there); the counter keeps the bound whatever the zip reader does.
#include "repair/bundle_report.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/byte_source.h"
#include "archive/zip_archive.h"

namespace repair {
namespace {

// At most limit bytes of source; a byte beyond them ends the reading and is remembered.
class BoundedBytes : public archive::ByteSource {
 public:
  BoundedBytes(archive::ByteSource* source, std::uint64_t limit)
      : m_source(source), m_limit(limit) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    if (m_over) return 0;
    // One byte more than the limit is asked for at most, to tell "exactly the limit" from "more".
    const std::uint64_t room = m_limit - m_given + 1;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
    const std::size_t got = m_source->Read(buffer, wanted, error);
    m_given += got;
    if (m_given > m_limit) {
      m_over = true;
      return 0;  // the parser sees an end; the caller asks over() first
    }
    return got;
  }
  bool over() const { return m_over; }

 private:
  archive::ByteSource* m_source;
  std::uint64_t m_limit;
  std::uint64_t m_given = 0;
  bool m_over = false;
};

// The bytes read to look at the first ones, then the rest of the source.
class ReplayedBytes : public archive::ByteSource {
 public:
  // rest: nullptr when the head was all there is.
  ReplayedBytes(std::string head, archive::ByteSource* rest)
      : m_head(std::move(head)), m_rest(rest) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    const std::size_t from_head = std::min(size, m_head.size() - m_used);
    std::copy_n(m_head.data() + m_used, from_head, buffer);
    m_used += from_head;
    if (from_head == size || m_rest == nullptr) return from_head;
    return from_head + m_rest->Read(buffer + from_head, size - from_head, error);
  }

 private:
  std::string m_head;
  std::size_t m_used = 0;
  archive::ByteSource* m_rest;
};

ReportReading Refused(ReportStatus status, platform::Error error = platform::Error()) {
  ReportReading reading;
  reading.status = status;
  reading.error = std::move(error);
  reading.in_bundle = true;
  return reading;
}

}  // namespace

ReportReading ReadBundleReport(const platform::NativePath& path) {
  std::vector<archive::ZipEntry> entries;
  platform::Error error;
  const auto is_report = [](const std::string& name) { return name == kBundleReportName; };
  if (!archive::ListZipEntries(path, is_report, &entries, &error)) {
    return Refused(ReportStatus::kUnreadable, error);
  }
  if (entries.empty()) return Refused(ReportStatus::kNoBundleReport);
  if (entries.size() > 1) return Refused(ReportStatus::kSeveralBundleReports);
  const archive::ZipEntry& entry = entries.front();
  if (entry.overlaps) {
    return Refused(ReportStatus::kUnreadable, platform::Error(archive::kOverlappingEntry, path));
  }
  if (entry.size > kLongestBundleReport) return Refused(ReportStatus::kBundleReportTooLarge);
  const std::unique_ptr<archive::ByteSource> inflated =
      archive::OpenZipEntry(path, entry.offset, &error);
  if (!inflated) return Refused(ReportStatus::kUnreadable, error);
  BoundedBytes bounded(inflated.get(), kLongestBundleReport);
  ReportReading reading = ReadReport(&bounded);
  if (bounded.over()) return Refused(ReportStatus::kBundleReportTooLarge);
  reading.in_bundle = true;
  return reading;
}

namespace {

// The report on source, its first bytes read to tell a zip archive: then what on_zip gives.
template <typename OnZip>
ReportReading ReadUnlessZip(archive::ByteSource* source, OnZip on_zip) {
  ReportReading unread;
  unread.status = ReportStatus::kUnreadable;
  std::string head(archive::kMagicBytes, '\0');
  head.resize(source->Read(head.data(), head.size(), &unread.error));
  if (!unread.error.ok()) return unread;
  if (archive::ContainerOf(head) == archive::Container::kZip) return on_zip();
  // A short first read was the end: the source is not asked again.
  const bool ended = head.size() < archive::kMagicBytes;
  ReplayedBytes bytes(std::move(head), ended ? nullptr : source);
  return ReadReport(&bytes);
}

}  // namespace

ReportReading ReadReportStream(archive::ByteSource* source) {
  return ReadUnlessZip(source, [] {
    ReportReading unread;
    unread.status = ReportStatus::kUnreadable;
    unread.error = platform::Error(archive::kArchiveNotSeekable);
    return unread;
  });
}

// The first bytes are read as the rest are (never at an offset: on Windows a read at an offset
// moves the position the next read starts from).
ReportReading ReadReportOrBundle(const platform::NativePath& path) {
  ReportReading unread;
  unread.status = ReportStatus::kUnreadable;
  platform::File file = platform::OpenForReading(path, &unread.error);
  if (!file) return unread;
  archive::FileBytes bytes(file);
  return ReadUnlessZip(&bytes, [&] { return ReadBundleReport(path); });
}

}  // namespace repair
