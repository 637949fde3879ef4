// A zip archive on a server as the source of good copies: its end and directory fetched with
// range requests and held in memory (bounded), each entry needed fetched, local header to the
// end of its data, into its temporary, and inflated from there by the same minizip reading as a
// pack's, over the bytes held.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "catalogue/catalogue_io.h"
#include "platform/path_text.h"
#include "repair/pack_manifest.h"
#include "repair/remote_source.h"

namespace repair {

// The archive's size and its last bytes, from the directory's start (or the end's first piece,
// whichever lies earlier) to the end.
struct RemoteZipSource::Directory {
  std::uint64_t size = 0;
  std::uint64_t start = 0;  // where bytes begin: the directory's offset, or the tail's if earlier
  std::string bytes;
  std::uint64_t directory_offset = 0;  // where the directory begins: every entry lies before it
};

namespace {

constexpr std::uint64_t kFirstTail = 4096;
// The end record, a comment of at most 65,535 bytes, and the zip64 records before it.
constexpr std::uint64_t kLongestTail = 65536 + 22 + 20 + 56 + kFirstTail;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kLocatorBytes = 20;
constexpr std::size_t kZip64EndBytes = 56;
constexpr std::size_t kLocalFixedBytes = 30;

std::uint64_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

platform::Error Damaged(const std::string& url) {
  return platform::Error(archive::kDamagedArchive, platform::FromUtf8(url));
}

// The archive's bytes as far as they are held: the directory in memory and, for an entry being
// read, its bytes in their temporary. The rest reads as zeros: minizip only uses the directory
// and the entry's own bytes, and a zeroed header elsewhere fails its signature.
class HeldArchive : public archive::RandomAccessBytes {
 public:
  explicit HeldArchive(std::shared_ptr<const RemoteZipSource::Directory> directory,
                       platform::File span = platform::File(), std::uint64_t span_start = 0,
                       std::uint64_t span_length = 0)
      : m_directory(std::move(directory)),
        m_span(std::move(span)),
        m_spanStart(span_start),
        m_spanEnd(span_start + span_length) {}

  std::int64_t Size() const override { return static_cast<std::int64_t>(m_directory->size); }

  std::size_t ReadAt(void* buffer, std::size_t size, std::int64_t offset,
                     platform::Error* error) override {
    auto* out = static_cast<char*>(buffer);
    std::uint64_t at = static_cast<std::uint64_t>(offset);
    const std::uint64_t end = std::min<std::uint64_t>(at + size, m_directory->size);
    while (at < end) {
      const std::size_t got = Piece(out, at, end, error);
      if (got == 0) break;
      out += got;
      at += got;
    }
    return static_cast<std::size_t>(at - static_cast<std::uint64_t>(offset));
  }

 private:
  std::size_t Piece(char* out, std::uint64_t at, std::uint64_t end, platform::Error* error) {
    if (m_span && at >= m_spanStart && at < m_spanEnd) {
      const auto count = static_cast<std::size_t>(std::min(end, m_spanEnd) - at);
      return m_span.ReadAt(out, count, static_cast<std::int64_t>(at - m_spanStart), error);
    }
    if (at >= m_directory->start) {
      const auto count = static_cast<std::size_t>(end - at);
      std::memcpy(out, m_directory->bytes.data() + (at - m_directory->start), count);
      return count;
    }
    std::uint64_t stop = std::min(end, m_directory->start);
    if (m_span && at < m_spanStart) stop = std::min(stop, m_spanStart);
    std::memset(out, 0, static_cast<std::size_t>(stop - at));
    return static_cast<std::size_t>(stop - at);
  }

  std::shared_ptr<const RemoteZipSource::Directory> m_directory;
  platform::File m_span;
  std::uint64_t m_spanStart;
  std::uint64_t m_spanEnd;
};

// Where the end record lies in tail (the archive's last bytes), searched from the back; npos.
std::size_t FindEnd(const std::string& tail) {
  if (tail.size() < kEndBytes) return std::string::npos;
  for (std::size_t at = tail.size() - kEndBytes + 1; at-- > 0;) {
    if (Little(tail, at, 4) == kEndSignature &&
        at + kEndBytes + Little(tail, at + 20, 2) <= tail.size()) {
      return at;
    }
  }
  return std::string::npos;
}

// The directory's offset and size from the end record at end in tail (which begins at
// tail_start), through the zip64 records where the end record defers to them.
platform::Error DirectoryPlace(const std::string& url, const DownloadSettings& settings,
                               const std::string& tail, std::uint64_t tail_start, std::size_t end,
                               std::uint64_t* offset, std::uint64_t* size) {
  *size = Little(tail, end + 12, 4);
  *offset = Little(tail, end + 16, 4);
  if (*size != 0xFFFFFFFF && *offset != 0xFFFFFFFF) return {};
  if (end < kLocatorBytes || Little(tail, end - kLocatorBytes, 4) != kZip64LocatorSignature) {
    return Damaged(url);
  }
  const std::uint64_t record = Little(tail, end - kLocatorBytes + 8, 8);
  std::string zip64;
  if (record >= tail_start && record - tail_start + kZip64EndBytes <= tail.size()) {
    zip64 = tail.substr(static_cast<std::size_t>(record - tail_start), kZip64EndBytes);
  } else if (platform::Error error = FetchRange(url, record, kZip64EndBytes, settings, &zip64);
             !error.ok()) {
    return error;
  }
  if (Little(zip64, 0, 4) != kZip64EndSignature) return Damaged(url);
  *size = Little(zip64, 40, 8);
  *offset = Little(zip64, 48, 8);
  return {};
}

// The archive's last bytes, enough to hold its end record: a small piece first, the most a
// comment allows when that does not hold it.
platform::Error FetchTail(const std::string& url, const DownloadSettings& settings,
                          std::uint64_t size, std::string* tail, std::uint64_t* tail_start,
                          std::size_t* end) {
  for (const std::uint64_t want : {kFirstTail, kLongestTail}) {
    const std::uint64_t count = std::min(size, want);
    *tail_start = size - count;
    if (platform::Error error = FetchRange(url, *tail_start, count, settings, tail); !error.ok()) {
      return error;
    }
    *end = FindEnd(*tail);
    if (*end != std::string::npos || count == size) break;
  }
  return *end == std::string::npos ? Damaged(url) : platform::Error();
}

// The directory and the end as one piece of memory: the tail, and before it whatever of the
// directory it does not hold.
platform::Error FetchDirectory(const std::string& url, const DownloadSettings& settings,
                               RemoteZipSource::Directory* directory) {
  std::string tail;
  std::uint64_t tail_start = 0;
  std::size_t end = 0;
  if (platform::Error error = FetchTail(url, settings, directory->size, &tail, &tail_start, &end);
      !error.ok()) {
    return error;
  }
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  if (platform::Error error =
          DirectoryPlace(url, settings, tail, tail_start, end, &offset, &length);
      !error.ok()) {
    return error;
  }
  // What is fetched besides the tail is bounded too, whatever gap the end record claims.
  if (length > kLongestRemoteDirectory || offset > tail_start + end ||
      length > tail_start + end - offset ||
      (offset < tail_start && tail_start - offset > kLongestRemoteDirectory)) {
    return Damaged(url);
  }
  directory->directory_offset = offset;
  directory->start = std::min(offset, tail_start);
  if (offset < tail_start) {
    if (platform::Error error =
            FetchRange(url, offset, tail_start - offset, settings, &directory->bytes);
        !error.ok()) {
      return error;
    }
  }
  directory->bytes += tail;
  return {};
}

}  // namespace

RemoteZipSource::RemoteZipSource(std::string url, DownloadSettings settings,
                                 std::shared_ptr<Directory> directory)
    : m_url(std::move(url)), m_settings(std::move(settings)), m_directory(std::move(directory)) {}

RemoteZipSource::~RemoteZipSource() = default;

std::unique_ptr<RemoteZipSource> RemoteZipSource::Open(const std::string& url,
                                                       DownloadSettings settings,
                                                       RemoteZipOpening* opening) {
  *opening = RemoteZipOpening();
  auto directory = std::make_shared<Directory>();
  opening->error = AskSize(url, settings, &directory->size);
  if (opening->error.ok()) opening->error = FetchDirectory(url, settings, directory.get());
  if (!opening->error.ok()) return nullptr;
  std::vector<archive::ZipEntry> entries;
  const auto everything = [](const std::string&) { return true; };
  if (!archive::ListZipEntries(std::make_shared<HeldArchive>(directory), platform::FromUtf8(url),
                               everything, &entries, &opening->error)) {
    return nullptr;
  }
  std::unique_ptr<RemoteZipSource> source(
      new RemoteZipSource(url, std::move(settings), std::move(directory)));
  source->Screen(std::move(entries));
  return source;
}

void RemoteZipSource::Screen(std::vector<archive::ZipEntry> entries) {
  std::map<std::string, int> counts;
  for (const archive::ZipEntry& entry : entries) ++counts[entry.name];
  for (archive::ZipEntry& entry : entries) {
    if (entry.name == kManifestName) continue;  // a repair pack's: its files are checked alike
    const std::optional<std::u16string> key = KeyOfEntryName(entry.name);
    if (!key) {
      Refuse(entry, Refusal::kOutsideGame);
    } else if (entry.overlaps) {
      Refuse(entry, Refusal::kOverlapping);
    } else if (counts.at(entry.name) > 1) {
      Refuse(entry, Refusal::kDuplicate);
    } else {
      m_entries.emplace(*key, std::move(entry));
    }
  }
}

void RemoteZipSource::Refuse(const archive::ZipEntry& entry, Refusal reason,
                             std::uint32_t expected) {
  RefusedEntry refused;
  refused.name = entry.name;
  refused.reason = reason;
  refused.crc = entry.crc;
  refused.expected = expected;
  m_refused.push_back(std::move(refused));
}

SourceCheck RemoteZipSource::Check(const verify::Verification& before) {
  catalogue::Catalogue catalogue;
  if (!catalogue::ReadCatalogueFile(before.catalogue_path, &catalogue).ok()) catalogue.clear();
  const catalogue::Sha256List* list = before.sha256_list.get();
  for (auto entry = m_entries.begin(); entry != m_entries.end();) {
    const auto listed = catalogue.find(entry->first);
    bool taken = false;
    if (listed == catalogue.end()) {
      Refuse(entry->second, Refusal::kNotInCatalogue);
    } else if (listed->second != entry->second.crc) {
      Refuse(entry->second, Refusal::kDiffersFromCatalogue, listed->second);
    } else if (list != nullptr && !list->Find(entry->first)) {
      Refuse(entry->second, Refusal::kNotInSha256List);
    } else {
      taken = true;
    }
    entry = taken ? std::next(entry) : m_entries.erase(entry);
  }
  SourceCheck check;
  check.refused = m_refused;
  return check;
}

std::unique_ptr<archive::ByteSource> RemoteZipSource::OpenCandidate(const std::u16string& /*key*/,
                                                                    platform::Error* error) const {
  *error = platform::Error(ENOSYS);  // downloaded, never read where it lies
  return nullptr;
}

platform::NativePath RemoteZipSource::Where(const std::u16string& key) const {
  const std::optional<std::string> name = EntryNameOf(key);
  if (!name) return platform::NativePath();
  return platform::FromUtf8(m_url + ":" + *name);
}

std::uint64_t RemoteZipSource::CandidateSize(const std::u16string& key) const {
  const auto entry = m_entries.find(key);
  return entry == m_entries.end() ? 0 : entry->second.compressed_size;
}

platform::Error RemoteZipSource::SpanOf(const archive::ZipEntry& entry,
                                        std::uint64_t* length) const {
  if (const auto known = m_spans.find(entry.local_offset); known != m_spans.end()) {
    *length = known->second;
    return {};
  }
  std::string header;
  if (platform::Error error =
          FetchRange(m_url, entry.local_offset, kLocalFixedBytes, m_settings, &header);
      !error.ok()) {
    return error;
  }
  if (Little(header, 0, 4) != kLocalSignature) return Damaged(m_url);
  *length =
      kLocalFixedBytes + Little(header, 26, 2) + Little(header, 28, 2) + entry.compressed_size;
  // An entry's bytes lie before the directory (the tail held may begin inside the last entry).
  const std::uint64_t directory = m_directory->directory_offset;
  if (entry.local_offset > directory || *length > directory - entry.local_offset) {
    return Damaged(m_url);
  }
  m_spans.emplace(entry.local_offset, *length);
  return {};
}

platform::Error RemoteZipSource::DownloadSize(const std::u16string& key,
                                              std::uint64_t* bytes) const {
  const auto entry = m_entries.find(key);
  if (entry == m_entries.end()) return platform::Error(ENOENT);
  *bytes = entry->second.compressed_size;
  return {};
}

std::unique_ptr<archive::ByteSource> RemoteZipSource::Download(
    const std::u16string& key, const platform::Folder& folder,
    const platform::NativePath& temp_name, RepairObserver* observer, std::uint64_t* fetched,
    std::uint64_t* kept, platform::Error* error) const {
  *fetched = 0;
  *kept = 0;
  const auto entry = m_entries.find(key);
  if (entry == m_entries.end()) {
    *error = platform::Error(ENOENT);
    return nullptr;
  }
  DownloadWanted wanted;
  wanted.url = m_url;
  wanted.first_byte = entry->second.local_offset;
  wanted.part = true;
  std::uint64_t length = 0;
  *error = SpanOf(entry->second, &length);
  if (!error->ok()) return nullptr;
  wanted.size = length;
  DownloadSettings told = m_settings;
  if (observer != nullptr) {
    told.on_bytes = [observer](std::uint64_t bytes) { observer->OnBytes(bytes); };
  }
  const DownloadResult result = repair::Download(folder, temp_name, wanted, told);
  *fetched = result.fetched;
  *kept = result.kept;
  if (!result.error.ok()) {
    *error = result.error;
    return nullptr;
  }
  platform::File span = platform::OpenChildForReading(folder, temp_name, error);
  if (!span) return nullptr;
  return archive::OpenZipEntry(
      std::make_shared<HeldArchive>(m_directory, std::move(span), wanted.first_byte, length),
      platform::FromUtf8(m_url), entry->second.offset, error);
}

}  // namespace repair
