// gzip decompression over any byte source, with zlib.
#include "archive/gzip_bytes.h"

#include <zlib.h>

#include <utility>
#include <vector>

namespace archive {
namespace {

// inflate's window bits for a gzip wrapper (and no other): the largest window, plus 16.
constexpr int kGzipWindowBits = 15 + 16;
constexpr unsigned char kGzipFirstByte = 0x1f;

class GzipBytes : public ByteSource {
 public:
  GzipBytes(std::unique_ptr<ByteSource> compressed, platform::NativePath path)
      : m_compressed(std::move(compressed)), m_path(std::move(path)), m_input(kReadChunkBytes) {
    m_started = inflateInit2(&m_stream, kGzipWindowBits) == Z_OK;
  }
  ~GzipBytes() override {
    if (m_started) inflateEnd(&m_stream);
  }
  GzipBytes(const GzipBytes&) = delete;
  GzipBytes& operator=(const GzipBytes&) = delete;

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override;

 private:
  bool Refill(platform::Error* error);
  bool NextMemberFollows();
  void Fail(platform::ErrorCode cause, platform::Error* error) {
    *error = platform::Error(cause, m_path);
    m_done = true;
  }

  std::unique_ptr<ByteSource> m_compressed;
  platform::NativePath m_path;
  std::vector<char> m_input;
  z_stream m_stream{};
  bool m_started = false;
  bool m_inputEnded = false;
  bool m_betweenMembers = false;  // a member ended; the next, if any, is not begun
  bool m_done = false;
};

bool GzipBytes::Refill(platform::Error* error) {
  const std::size_t got = m_compressed->Read(m_input.data(), m_input.size(), error);
  if (!error->ok()) {
    m_done = true;
    return false;
  }
  m_inputEnded = got < m_input.size();
  m_stream.next_in = reinterpret_cast<Bytef*>(m_input.data());
  m_stream.avail_in = static_cast<uInt>(got);
  return true;
}

// Only a member's own first byte starts another member; anything else after a member is padding.
bool GzipBytes::NextMemberFollows() {
  return m_stream.avail_in > 0 && static_cast<unsigned char>(*m_stream.next_in) == kGzipFirstByte;
}

std::size_t GzipBytes::Read(char* buffer, std::size_t size, platform::Error* error) {
  if (!m_started && !m_done) Fail(kDamagedData, error);
  std::size_t produced = 0;
  while (produced < size && !m_done) {
    if (m_stream.avail_in == 0 && !m_inputEnded && !Refill(error)) break;
    if (m_betweenMembers) {
      if (!NextMemberFollows()) {
        if (m_stream.avail_in == 0 && !m_inputEnded) continue;
        m_done = true;  // the end, perhaps after padding
        break;
      }
      inflateReset(&m_stream);
      m_betweenMembers = false;
    }
    if (m_stream.avail_in == 0 && m_inputEnded) {
      Fail(kTruncatedData, error);
      break;
    }
    m_stream.next_out = reinterpret_cast<Bytef*>(buffer + produced);
    m_stream.avail_out = static_cast<uInt>(size - produced);
    const int status = inflate(&m_stream, Z_NO_FLUSH);
    produced = size - m_stream.avail_out;
    if (status == Z_STREAM_END) {
      m_betweenMembers = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      Fail(kDamagedData, error);
    }
  }
  return produced;
}

}  // namespace

std::unique_ptr<ByteSource> Gunzipped(std::unique_ptr<ByteSource> compressed,
                                      platform::NativePath path) {
  return std::make_unique<GzipBytes>(std::move(compressed), std::move(path));
}

}  // namespace archive
