// Byte sources: a file read straight through, and the choice between plain and gzip by the
// first bytes.
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "archive/gzip_bytes.h"
#include "archive/inflation_budget.h"

namespace archive {
namespace {

// The bytes already read to look at a log's first bytes, then the rest of the source.
class PeekedBytes : public ByteSource {
 public:
  PeekedBytes(std::string head, bool ended, std::unique_ptr<ByteSource> rest)
      : m_head(std::move(head)), m_ended(ended), m_rest(std::move(rest)) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    const std::size_t from_head = std::min(size, m_head.size() - m_headUsed);
    std::memcpy(buffer, m_head.data() + m_headUsed, from_head);
    m_headUsed += from_head;
    if (from_head == size || m_ended) return from_head;
    return from_head + m_rest->Read(buffer + from_head, size - from_head, error);
  }

 private:
  std::string m_head;
  std::size_t m_headUsed = 0;
  bool m_ended;
  std::unique_ptr<ByteSource> m_rest;
};

// Decides what the log is at the first read, so that a failure to read even its first bytes is
// a read error like any other.
class UnpackingBytes : public ByteSource {
 public:
  UnpackingBytes(std::unique_ptr<ByteSource> raw, platform::NativePath path, ZipMet zip_met,
                 std::shared_ptr<InflationBudget> budget)
      : m_raw(std::move(raw)),
        m_path(std::move(path)),
        m_zipMet(zip_met),
        m_budget(std::move(budget)) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    if (!m_chosen && !Choose(error)) return 0;
    return m_chosen->Read(buffer, size, error);
  }

 private:
  bool Choose(platform::Error* error) {
    std::string head(kMagicBytes, '\0');
    head.resize(m_raw->Read(head.data(), head.size(), error));
    if (!error->ok()) return false;
    const Container container = ContainerOf(head);
    if (container == Container::kZip) {
      *error = platform::Error(m_zipMet == ZipMet::kFromPipe ? kArchiveNotSeekable : kNestedArchive,
                               m_path);
      return false;
    }
    const bool ended = head.size() < kMagicBytes;
    m_chosen = std::make_unique<PeekedBytes>(std::move(head), ended, std::move(m_raw));
    if (container != Container::kGzip) return true;
    m_chosen = Gunzipped(std::move(m_chosen), m_path);
    if (m_budget) m_chosen = Budgeted(std::move(m_chosen), m_budget, m_path);
    return true;
  }

  std::unique_ptr<ByteSource> m_raw;
  platform::NativePath m_path;
  ZipMet m_zipMet;
  std::shared_ptr<InflationBudget> m_budget;
  std::unique_ptr<ByteSource> m_chosen;
};

}  // namespace

std::size_t FileBytes::Read(char* buffer, std::size_t size, platform::Error* error) {
  return m_file.Read(buffer, size, error);
}

std::size_t OwnedFileBytes::Read(char* buffer, std::size_t size, platform::Error* error) {
  return m_file.Read(buffer, size, error);
}

Container ContainerOf(const std::string& first_bytes) {
  if (first_bytes.compare(0, 2, "\x1f\x8b") == 0) return Container::kGzip;
  // A local file header, or the end of the directory of an archive without entries.
  if (first_bytes.compare(0, kMagicBytes, "PK\3\4", kMagicBytes) == 0 ||
      first_bytes.compare(0, kMagicBytes, "PK\5\6", kMagicBytes) == 0) {
    return Container::kZip;
  }
  return Container::kPlain;
}

std::unique_ptr<ByteSource> Unpacked(std::unique_ptr<ByteSource> raw, platform::NativePath path,
                                     ZipMet zip_met, std::shared_ptr<InflationBudget> budget) {
  return std::make_unique<UnpackingBytes>(std::move(raw), std::move(path), zip_met,
                                          std::move(budget));
}

}  // namespace archive
