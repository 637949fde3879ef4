// Zip archives through minizip, with its file access routed through the platform layer's handle
// so that every path the system can name (UTF-16 on Windows) can be opened.
#include "archive/zip_archive.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace archive {
namespace {

// minizip reads headers and directory records a byte or two at a time, and looks for the
// directory's end in 1 KiB steps back from the archive's end: those small reads are served from a
// piece read around them, so that opening an entry costs a few system calls, not hundreds. Its
// reads of entry data (16 KiB) go straight to the file.
constexpr std::size_t kReadAhead = std::size_t{16} * 1024;

// An archive file read at any offset.
class FileAccess : public RandomAccessBytes {
 public:
  explicit FileAccess(platform::File file) : m_file(std::move(file)) {}
  std::int64_t Size() const override { return m_file.Size(); }
  std::size_t ReadAt(void* buffer, std::size_t size, std::int64_t offset,
                     platform::Error* error) override {
    return m_file.ReadAt(buffer, size, offset, error);
  }

 private:
  platform::File m_file;
};

// The open archive as minizip's I/O functions see it.
struct ArchiveFile {
  std::shared_ptr<RandomAccessBytes> file;
  std::int64_t size = 0;
  std::int64_t position = 0;
  platform::Error error;    // the first read that failed
  std::vector<char> ahead;  // the bytes read ahead, from ahead_start
  std::int64_t ahead_start = 0;

  std::size_t ReadDirect(void* buffer, std::size_t count) {
    platform::Error failure;
    const std::size_t got = file->ReadAt(buffer, count, position, &failure);
    if (!failure.ok() && error.ok()) error = failure;
    return got;
  }
  // A small read from the piece read ahead; one that it does not hold reads a new piece, from
  // the position on, or ending at the read's end when the reads go backwards.
  std::size_t ReadSmall(void* buffer, std::size_t count) {
    const auto wanted_end = position + static_cast<std::int64_t>(count);
    const std::int64_t end = ahead_start + static_cast<std::int64_t>(ahead.size());
    if (position < ahead_start || wanted_end > end) {
      const std::int64_t start =
          position < ahead_start
              ? std::max<std::int64_t>(0, wanted_end - static_cast<std::int64_t>(kReadAhead))
              : position;
      ahead.resize(kReadAhead);
      platform::Error failure;
      ahead.resize(file->ReadAt(ahead.data(), kReadAhead, start, &failure));
      if (!failure.ok() && error.ok()) error = failure;
      ahead_start = start;
    }
    const auto offset = static_cast<std::size_t>(position - ahead_start);
    const std::size_t got = std::min(count, ahead.size() - std::min(offset, ahead.size()));
    std::copy_n(ahead.data() + offset, got, static_cast<char*>(buffer));
    return got;
  }
};

ArchiveFile* Archive(voidpf opaque) { return static_cast<ArchiveFile*>(opaque); }

voidpf ZCALLBACK OpenArchive(voidpf opaque, const void* /*filename*/, int /*mode*/) {
  return opaque;
}

uLong ZCALLBACK ReadArchive(voidpf opaque, voidpf /*stream*/, void* buffer, uLong size) {
  ArchiveFile* archive = Archive(opaque);
  const std::size_t got =
      size < kReadAhead ? archive->ReadSmall(buffer, size) : archive->ReadDirect(buffer, size);
  archive->position += static_cast<std::int64_t>(got);
  return static_cast<uLong>(got);
}

uLong ZCALLBACK WriteArchive(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/,
                             uLong /*size*/) {
  return 0;  // never written
}

ZPOS64_T ZCALLBACK TellArchive(voidpf opaque, voidpf /*stream*/) {
  return static_cast<ZPOS64_T>(Archive(opaque)->position);
}

long ZCALLBACK SeekArchive(voidpf opaque, voidpf /*stream*/, ZPOS64_T offset, int origin) {
  ArchiveFile* archive = Archive(opaque);
  std::int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = archive->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = archive->size;
  const std::int64_t target = base + static_cast<std::int64_t>(offset);
  if (target < 0) return -1;
  archive->position = target;
  return 0;
}

int ZCALLBACK CloseArchive(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

int ZCALLBACK ArchiveError(voidpf opaque, voidpf /*stream*/) {
  return Archive(opaque)->error.ok() ? 0 : 1;
}

// An archive open in minizip, closed with its file however the owner leaves.
class OpenZip {
 public:
  OpenZip(const platform::NativePath& path, platform::Error* error)
      : m_archive(std::make_unique<ArchiveFile>()) {
    platform::File file = platform::OpenShared(path, error);
    if (!file) return;
    Begin(std::make_shared<FileAccess>(std::move(file)), path, error);
  }
  OpenZip(std::shared_ptr<RandomAccessBytes> bytes, const platform::NativePath& shown,
          platform::Error* error)
      : m_archive(std::make_unique<ArchiveFile>()) {
    Begin(std::move(bytes), shown, error);
  }
  ~OpenZip() {
    if (m_zip == nullptr) return;
    if (m_entryOpen) unzCloseCurrentFile(m_zip);
    unzClose(m_zip);
  }
  OpenZip(const OpenZip&) = delete;
  OpenZip& operator=(const OpenZip&) = delete;

  unzFile zip() const { return m_zip; }
  // A read's own failure if the system gave one, else cause.
  platform::Error Failure(platform::ErrorCode cause, const platform::NativePath& path) const {
    return m_archive->error.ok() ? platform::Error(cause, path) : m_archive->error;
  }
  void set_entry_open(bool open) { m_entryOpen = open; }
  // The bytes of the local header at offset: its fixed part, name and extra field (its fixed
  // part alone when it cannot be read: opening the entry will then fail anyway).
  std::uint64_t LocalHeaderBytes(std::uint64_t offset) const;

 private:
  void Begin(std::shared_ptr<RandomAccessBytes> bytes, const platform::NativePath& shown,
             platform::Error* error) {
    m_archive->file = std::move(bytes);
    m_archive->size = m_archive->file->Size();
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenArchive;
    io.zread_file = ReadArchive;
    io.zwrite_file = WriteArchive;
    io.ztell64_file = TellArchive;
    io.zseek64_file = SeekArchive;
    io.zclose_file = CloseArchive;
    io.zerror_file = ArchiveError;
    io.opaque = m_archive.get();
    m_zip = unzOpen2_64(m_archive.get(), &io);
    if (m_zip == nullptr) *error = Failure(kDamagedArchive, shown);
  }

  std::unique_ptr<ArchiveFile> m_archive;
  unzFile m_zip = nullptr;
  bool m_entryOpen = false;
};

std::uint16_t Little16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint64_t OpenZip::LocalHeaderBytes(std::uint64_t offset) const {
  constexpr std::size_t kFixed = 30;       // a local header's fixed part
  constexpr std::size_t kNameLength = 26;  // where the lengths of its name and extra field lie
  constexpr std::size_t kExtraLength = 28;
  unsigned char header[kFixed];
  platform::Error error;
  const std::size_t got =
      m_archive->file->ReadAt(header, kFixed, static_cast<std::int64_t>(offset), &error);
  if (got < kFixed) return kFixed;
  return kFixed + Little16(header + kNameLength) + Little16(header + kExtraLength);
}

constexpr uLong kEncryptedFlag = 1;
constexpr uLong kStored = 0;
constexpr uLong kDeflated = Z_DEFLATED;
// Names are at most 65,535 bytes by the format.
constexpr std::size_t kLongestName = 65535;

// The current entry's name, "\" made "/", and its flags. The name is read into buffer, which
// the caller keeps for every entry, and copied out at its own length: a string cut down from the
// buffer would keep the whole 64 KiB for every entry.
bool CurrentEntry(unzFile zip, std::vector<char>* buffer, std::string* name,
                  unz_file_info64* info) {
  buffer->resize(kLongestName + 1);
  if (unzGetCurrentFileInfo64(zip, info, buffer->data(), static_cast<uLong>(buffer->size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  name->assign(buffer->data(), std::min<std::size_t>(info->size_filename, kLongestName));
  std::replace(name->begin(), name->end(), '\\', '/');
  return true;
}

// Where an entry's data lies in the archive: from its local header to the end of its compressed
// bytes.
constexpr std::size_t kNotKept = SIZE_MAX;
struct DataRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::size_t kept = kNotKept;  // its place among the entries kept
};

// Marks every kept entry whose range overlaps another's. Sorted by beginning, a range overlaps a
// later one exactly when it ends after the next one begins, and an earlier one exactly when it
// begins before the furthest end so far.
void MarkOverlaps(std::vector<DataRange> ranges, std::vector<ZipEntry>* entries) {
  std::sort(ranges.begin(), ranges.end(),
            [](const DataRange& a, const DataRange& b) { return a.begin < b.begin; });
  std::uint64_t furthest_end = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const bool overlaps = (i > 0 && ranges[i].begin < furthest_end) ||
                          (i + 1 < ranges.size() && ranges[i].end > ranges[i + 1].begin);
    furthest_end = std::max(furthest_end, ranges[i].end);
    if (overlaps && ranges[i].kept != kNotKept) (*entries)[ranges[i].kept].overlaps = true;
  }
}

class ZipEntryBytes : public ByteSource {
 public:
  ZipEntryBytes(std::unique_ptr<OpenZip> zip, platform::NativePath path)
      : m_zip(std::move(zip)), m_path(std::move(path)) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    std::size_t produced = 0;
    while (produced < size && !m_done) {
      const int got = unzReadCurrentFile(m_zip->zip(), buffer + produced,
                                         static_cast<unsigned>(size - produced));
      if (got > 0) {
        produced += static_cast<std::size_t>(got);
      } else if (got == 0) {
        m_done = true;
        m_zip->set_entry_open(false);
        if (unzCloseCurrentFile(m_zip->zip()) == UNZ_CRCERROR) {
          *error = platform::Error(kDamagedData, m_path);
        }
      } else {
        m_done = true;
        // minizip says UNZ_ERRNO for a short read: a system error, or the archive's end.
        *error = m_zip->Failure(got == UNZ_ERRNO ? kTruncatedData : kDamagedData, m_path);
      }
    }
    return produced;
  }

 private:
  std::unique_ptr<OpenZip> m_zip;
  platform::NativePath m_path;
  bool m_done = false;
};

}  // namespace

namespace {

bool ListOpenZip(OpenZip& zip, const platform::NativePath& path,
                 const std::function<bool(const std::string& name)>& keep,
                 std::vector<ZipEntry>* entries, platform::Error* error) {
  if (zip.zip() == nullptr) return false;
  std::vector<char> buffer;
  std::vector<DataRange> ranges;
  for (int status = unzGoToFirstFile(zip.zip()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip.zip())) {
    std::string name;
    unz_file_info64 info{};
    if (status != UNZ_OK || !CurrentEntry(zip.zip(), &buffer, &name, &info)) {
      *error = zip.Failure(kDamagedArchive, path);
      return false;
    }
    DataRange range;
    range.begin = unzGetLocalHeaderOffset64(zip.zip());
    range.end = range.begin + zip.LocalHeaderBytes(range.begin) + info.compressed_size;
    if (!name.empty() && name.back() != '/' && keep(name)) {
      range.kept = entries->size();
      ZipEntry entry{std::move(name), unzGetOffset64(zip.zip()),
                     static_cast<std::uint32_t>(info.crc), info.uncompressed_size};
      entry.local_offset = range.begin;
      entry.compressed_size = info.compressed_size;
      entries->push_back(std::move(entry));
    }
    ranges.push_back(range);
  }
  MarkOverlaps(std::move(ranges), entries);
  return true;
}

std::unique_ptr<ByteSource> OpenEntryOf(std::unique_ptr<OpenZip> zip,
                                        const platform::NativePath& path, std::uint64_t offset,
                                        platform::Error* error) {
  if (zip->zip() == nullptr) return nullptr;
  std::vector<char> buffer;
  std::string name;
  unz_file_info64 info{};
  if (unzSetOffset64(zip->zip(), offset) != UNZ_OK ||
      !CurrentEntry(zip->zip(), &buffer, &name, &info)) {
    *error = zip->Failure(kDamagedArchive, path);
    return nullptr;
  }
  if ((info.flag & kEncryptedFlag) != 0) {
    *error = platform::Error(kEncryptedEntry, path);
    return nullptr;
  }
  if (info.compression_method != kStored && info.compression_method != kDeflated) {
    *error = platform::Error(kUnsupportedMethod, path);
    return nullptr;
  }
  if (unzOpenCurrentFile(zip->zip()) != UNZ_OK) {
    *error = zip->Failure(kDamagedArchive, path);
    return nullptr;
  }
  zip->set_entry_open(true);
  return std::make_unique<ZipEntryBytes>(std::move(zip), path);
}

}  // namespace

bool ListZipEntries(const platform::NativePath& path,
                    const std::function<bool(const std::string& name)>& keep,
                    std::vector<ZipEntry>* entries, platform::Error* error) {
  OpenZip zip(path, error);
  return ListOpenZip(zip, path, keep, entries, error);
}

bool ListZipEntries(std::shared_ptr<RandomAccessBytes> archive, const platform::NativePath& shown,
                    const std::function<bool(const std::string& name)>& keep,
                    std::vector<ZipEntry>* entries, platform::Error* error) {
  OpenZip zip(std::move(archive), shown, error);
  return ListOpenZip(zip, shown, keep, entries, error);
}

std::unique_ptr<ByteSource> OpenZipEntry(const platform::NativePath& path, std::uint64_t offset,
                                         platform::Error* error) {
  return OpenEntryOf(std::make_unique<OpenZip>(path, error), path, offset, error);
}

std::unique_ptr<ByteSource> OpenZipEntry(std::shared_ptr<RandomAccessBytes> archive,
                                         const platform::NativePath& shown, std::uint64_t offset,
                                         platform::Error* error) {
  return OpenEntryOf(std::make_unique<OpenZip>(std::move(archive), shown, error), shown, offset,
                     error);
}

}  // namespace archive
