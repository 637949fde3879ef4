// minizip's writer over the platform layer's file handle, so that the archive is written where
// the caller's safe replacement put it (and through UTF-16 paths on Windows).
#include "archive/zip_writing.h"

#include <zip.h>

#include <cerrno>
#include <limits>

namespace archive {

// The file as minizip's I/O functions see it: minizip goes back to fill in each entry's sizes
// and CRC-32, so the position and the end are kept here.
struct ZipWriter::Output {
  platform::File* file = nullptr;
  std::int64_t position = 0;
  std::int64_t end = 0;
  platform::Error error;  // the first write or seek that failed
};

namespace {

using Output = ZipWriter::Output;
Output* OutputOf(voidpf opaque) { return static_cast<Output*>(opaque); }

// Marks an entry's name as UTF-8 (general purpose bit 11), so that archivers show Chinese names.
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr std::uint64_t kLargestPlainSize = std::numeric_limits<std::uint32_t>::max();

voidpf ZCALLBACK OpenOutput(voidpf opaque, const void* /*filename*/, int /*mode*/) {
  return opaque;
}

uLong ZCALLBACK ReadOutput(voidpf /*opaque*/, voidpf /*stream*/, void* /*buffer*/, uLong /*size*/) {
  return 0;  // a new archive is never read back while it is written
}

// Keeps the first failure; true when error is one.
bool Failed(Output* output, platform::Error error) {
  if (error.ok()) return false;
  if (output->error.ok()) output->error = std::move(error);
  return true;
}

uLong ZCALLBACK WriteOutput(voidpf opaque, voidpf /*stream*/, const void* buffer, uLong size) {
  Output* output = OutputOf(opaque);
  if (Failed(output, output->file->Write(buffer, size))) return 0;
  output->position += static_cast<std::int64_t>(size);
  if (output->position > output->end) output->end = output->position;
  return size;
}

ZPOS64_T ZCALLBACK TellOutput(voidpf opaque, voidpf /*stream*/) {
  return static_cast<ZPOS64_T>(OutputOf(opaque)->position);
}

long ZCALLBACK SeekOutput(voidpf opaque, voidpf /*stream*/, ZPOS64_T offset, int origin) {
  Output* output = OutputOf(opaque);
  std::int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = output->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = output->end;
  const std::int64_t target = base + static_cast<std::int64_t>(offset);
  if (Failed(output, target < 0 ? platform::Error(EINVAL, output->file->path())
                                : output->file->Seek(target))) {
    return -1;
  }
  output->position = target;
  return 0;
}

int ZCALLBACK CloseOutput(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

int ZCALLBACK OutputError(voidpf opaque, voidpf /*stream*/) {
  return OutputOf(opaque)->error.ok() ? 0 : 1;
}

}  // namespace

ZipWriter::ZipWriter(platform::File& file) : m_output(std::make_unique<Output>()) {
  m_output->file = &file;
  zlib_filefunc64_def io{};
  io.zopen64_file = OpenOutput;
  io.zread_file = ReadOutput;
  io.zwrite_file = WriteOutput;
  io.ztell64_file = TellOutput;
  io.zseek64_file = SeekOutput;
  io.zclose_file = CloseOutput;
  io.zerror_file = OutputError;
  io.opaque = m_output.get();
  m_zip = zipOpen2_64(m_output.get(), APPEND_STATUS_CREATE, nullptr, &io);
}

ZipWriter::~ZipWriter() {
  // An archive left unfinished is of no use: its directory is not written.
  if (m_zip != nullptr) zipClose(m_zip, nullptr);
}

// minizip's own failures (its memory, a broken state) have no system call behind them.
platform::Error ZipWriter::Failure(int minizip_status) const {
  if (minizip_status == ZIP_OK) return {};
  return !m_output->error.ok() ? m_output->error : platform::Error(EIO, m_output->file->path());
}

platform::Error ZipWriter::BeginEntry(const std::string& name, std::uint64_t size_hint) {
  if (m_zip == nullptr) return Failure(ZIP_INTERNALERROR);
  zip_fileinfo info{};
  info.tmz_date.tm_year = 1980;  // no date: every pack of the same files has the same bytes
  info.tmz_date.tm_mday = 1;
  const int zip64 = size_hint >= kLargestPlainSize ? 1 : 0;
  return Failure(zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                         kUtf8NameFlag, zip64));
}

platform::Error ZipWriter::Write(const void* data, std::size_t size) {
  if (m_zip == nullptr) return Failure(ZIP_INTERNALERROR);
  return Failure(zipWriteInFileInZip(m_zip, data, static_cast<unsigned>(size)));
}

platform::Error ZipWriter::EndEntry() {
  if (m_zip == nullptr) return Failure(ZIP_INTERNALERROR);
  return Failure(zipCloseFileInZip(m_zip));
}

platform::Error ZipWriter::Finish() {
  if (m_zip == nullptr) return Failure(ZIP_INTERNALERROR);
  const int status = zipClose(m_zip, nullptr);
  m_zip = nullptr;
  return Failure(status);
}

}  // namespace archive
