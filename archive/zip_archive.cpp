// Zip archives through minizip, with its file access routed through the platform layer's handle
// so that every path the system can name (UTF-16 on Windows) can be opened. minizip lists the
// entries and finds an entry's data; the data itself is read, inflated and checked here.
#include "archive/zip_archive.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "checksum/crc32.h"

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
  platform::Error error;  // the first read that failed
  // The bytes read ahead, from ahead_start: the first ahead_size of a buffer allocated once (not
  // cleared for every piece: minizip's small reads come thousands of times per archive).
  std::unique_ptr<char[]> ahead;
  std::size_t ahead_size = 0;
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
    const std::int64_t end = ahead_start + static_cast<std::int64_t>(ahead_size);
    if (position < ahead_start || wanted_end > end) {
      const std::int64_t start =
          position < ahead_start
              ? std::max<std::int64_t>(0, wanted_end - static_cast<std::int64_t>(kReadAhead))
              : position;
      if (!ahead) ahead.reset(new char[kReadAhead]);
      platform::Error failure;
      ahead_size = file->ReadAt(ahead.get(), kReadAhead, start, &failure);
      if (!failure.ok() && error.ok()) error = failure;
      ahead_start = start;
    }
    const auto offset = static_cast<std::size_t>(position - ahead_start);
    const std::size_t got = std::min(count, ahead_size - std::min(offset, ahead_size));
    std::copy_n(ahead.get() + offset, got, static_cast<char*>(buffer));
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
  // Reads count bytes at offset straight from the archive file.
  std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset,
                     platform::Error* error) const {
    return m_archive->file->ReadAt(buffer, count, offset, error);
  }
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

// Where an open entry's compressed bytes lie and what they must give.
struct EntryData {
  uLong method = 0;              // kStored or kDeflated
  std::int64_t position = 0;     // where its compressed bytes begin in the archive
  std::uint64_t compressed = 0;  // their count still to read
  std::uint64_t size = 0;        // the directory's size of its bytes, uncompressed
  std::uint32_t crc = 0;         // the directory's CRC-32 of them
};

constexpr uLong kEncryptedFlag = 1;
constexpr uLong kStored = 0;
constexpr uLong kDeflated = Z_DEFLATED;
// Names are at most 65,535 bytes by the format.
constexpr std::size_t kLongestName = 65535;

// The current entry's name, "\" made "/", and its flags. The record is read twice, first for the
// name's length, so that the name is read at its own length (a buffer of the longest a name may
// be, 64 KiB, would be cleared for every entry).
bool CurrentEntry(unzFile zip, std::string* name, unz_file_info64* info) {
  if (unzGetCurrentFileInfo64(zip, info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  name->resize(std::min<std::size_t>(info->size_filename, kLongestName));
  if (!name->empty() &&
      unzGetCurrentFileInfo64(zip, info, name->data(), static_cast<uLong>(name->size()), nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
    return false;
  }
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

// An entry's bytes read straight from the archive: a stored entry's as they lie, a deflated
// one's through a raw inflate stream (which computes no checksum of its own), checked at the end
// against the directory's CRC-32 with the fast kernels and its size.
class ZipEntryBytes : public ByteSource {
 public:
  ZipEntryBytes(std::unique_ptr<OpenZip> zip, platform::NativePath path, const EntryData& data)
      : m_zip(std::move(zip)), m_path(std::move(path)), m_data(data) {
    if (m_data.method == kDeflated) m_inflating = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
  }
  ~ZipEntryBytes() override {
    if (m_inflating) inflateEnd(&m_stream);
  }
  ZipEntryBytes(const ZipEntryBytes&) = delete;
  ZipEntryBytes& operator=(const ZipEntryBytes&) = delete;

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    if (m_done || size == 0) return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, m_data.size - m_produced));
    std::size_t got = 0;
    while (got < wanted && error->ok() && !m_streamEnded) {
      got += m_data.method == kDeflated ? Inflate(buffer + got, wanted - got, error)
                                        : Copy(buffer + got, wanted - got, error);
    }
    m_crc = checksum::Crc32Extend(m_crc, buffer, got);
    m_produced += got;
    if (!error->ok()) {
      m_done = true;
    } else if (m_produced == m_data.size || m_streamEnded) {
      m_done = true;
      if (m_produced != m_data.size || m_crc != m_data.crc) {
        *error = platform::Error(kDamagedData, m_path);
      }
    }
    return got;
  }

 private:
  // Up to count compressed bytes from where the entry's data stands; a short read is the
  // system's error or the archive's end.
  std::size_t ReadCompressed(char* buffer, std::size_t count, platform::Error* error) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_data.compressed));
    const std::size_t got = m_zip->ReadAt(buffer, want, m_data.position, error);
    m_data.position += static_cast<std::int64_t>(got);
    m_data.compressed -= got;
    if (got < want && error->ok()) *error = platform::Error(kTruncatedData, m_path);
    return got;
  }

  std::size_t Copy(char* buffer, std::size_t wanted, platform::Error* error) {
    if (m_data.compressed == 0) {  // the directory's sizes disagree
      *error = platform::Error(kDamagedData, m_path);
      return 0;
    }
    return ReadCompressed(buffer, wanted, error);
  }

  std::size_t Inflate(char* buffer, std::size_t wanted, platform::Error* error);

  std::unique_ptr<OpenZip> m_zip;
  platform::NativePath m_path;
  EntryData m_data;
  z_stream m_stream{};
  bool m_inflating = false;
  std::unique_ptr<char[]> m_input;  // compressed bytes, kReadAhead at a time
  std::uint64_t m_produced = 0;
  checksum::Crc32 m_crc = 0;
  bool m_streamEnded = false;
  bool m_done = false;
};

std::size_t ZipEntryBytes::Inflate(char* buffer, std::size_t wanted, platform::Error* error) {
  if (!m_inflating) {  // zlib had no memory for its stream
    *error = platform::Error(kDamagedData, m_path);
    return 0;
  }
  m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
  // zlib counts in uInt: a larger read is served in several calls.
  m_stream.avail_out = static_cast<uInt>(std::min<std::size_t>(wanted, UINT32_MAX));
  while (m_stream.avail_out > 0 && !m_streamEnded) {
    if (m_stream.avail_in == 0) {
      if (m_data.compressed == 0) {  // the entry's bytes end before the stream's end mark
        *error = platform::Error(kDamagedData, m_path);
        break;
      }
      if (!m_input) m_input.reset(new char[kReadAhead]);
      const std::size_t got = ReadCompressed(m_input.get(), kReadAhead, error);
      if (got == 0) break;
      m_stream.next_in = reinterpret_cast<Bytef*>(m_input.get());
      m_stream.avail_in = static_cast<uInt>(got);
    }
    const int status = inflate(&m_stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      m_streamEnded = true;
    } else if (status != Z_OK) {
      if (error->ok()) *error = platform::Error(kDamagedData, m_path);
      break;
    }
    if (!error->ok()) break;
  }
  return static_cast<std::size_t>(reinterpret_cast<char*>(m_stream.next_out) - buffer);
}

}  // namespace

namespace {

bool ListOpenZip(OpenZip& zip, const platform::NativePath& path,
                 const std::function<bool(const std::string& name)>& keep,
                 std::vector<ZipEntry>* entries, platform::Error* error) {
  if (zip.zip() == nullptr) return false;
  std::vector<DataRange> ranges;
  for (int status = unzGoToFirstFile(zip.zip()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip.zip())) {
    std::string name;
    unz_file_info64 info{};
    if (status != UNZ_OK || !CurrentEntry(zip.zip(), &name, &info)) {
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
  std::string name;
  unz_file_info64 info{};
  if (unzSetOffset64(zip->zip(), offset) != UNZ_OK || !CurrentEntry(zip->zip(), &name, &info)) {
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
  // Opened raw, minizip checks the local header and says where the data lies, and is left
  // before it would inflate or checksum anything: the entry's bytes are read here.
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(zip->zip(), &method, &level, 1) != UNZ_OK) {
    *error = zip->Failure(kDamagedArchive, path);
    return nullptr;
  }
  EntryData data;
  data.method = info.compression_method;
  data.position = static_cast<std::int64_t>(unzGetCurrentFileZStreamPos64(zip->zip()));
  data.compressed = info.compressed_size;
  data.size = info.uncompressed_size;
  data.crc = static_cast<std::uint32_t>(info.crc);
  unzCloseCurrentFile(zip->zip());
  return std::make_unique<ZipEntryBytes>(std::move(zip), path, data);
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
