// Any bytes as a crash log that arrives gzipped: the gzip of it reads to the same analysis as the
// bytes themselves, the gzip cut anywhere reads to no more than that with kTruncatedData (or
// kDamagedData), and the bytes taken as a gzip stream as they are never crash the reader.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "archive/byte_source.h"
#include "diagnose/analysis.h"

namespace {

// Bytes held in memory, handed out in the reader's chunks.
class MemoryBytes : public archive::ByteSource {
 public:
  explicit MemoryBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* /*error*/) override {
    const std::size_t take = std::min(size, m_bytes.size() - m_at);
    std::memcpy(buffer, m_bytes.data() + m_at, take);
    m_at += take;
    return take;
  }

 private:
  std::string m_bytes;
  std::size_t m_at = 0;
};

std::string Gzip(std::string_view plain) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

diagnose::AnalysisResult Analyse(std::string bytes) {
  diagnose::LogAnalyser analyser;
  auto source = archive::Unpacked(std::make_unique<MemoryBytes>(std::move(bytes)),
                                  platform::NativePath(), archive::ZipMet::kFromPipe);
  const diagnose::LogRead read = diagnose::ReadLogBytes(*source, analyser.reader());
  return diagnose::AnalysisResult{read, analyser.Result()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  const diagnose::Analysis plain = diagnose::AnalyseBuffer(log);
  const std::string gzip = Gzip(log);

  const diagnose::AnalysisResult whole = Analyse(gzip);
  if (whole.read_error || whole.analysis.lines != plain.lines ||
      whole.analysis.bytes != plain.bytes ||
      whole.analysis.findings.size() != plain.findings.size()) {
    std::abort();
  }

  // Two bytes at least: fewer are no gzip magic, and read as the plain log they are.
  const std::size_t cut = 2 + (gzip.size() - 2) * data[0] / 256;
  const diagnose::AnalysisResult part = Analyse(gzip.substr(0, cut));
  const platform::ErrorCode cause = part.error.code();
  if (!part.read_error || (cause != archive::kTruncatedData && cause != archive::kDamagedData) ||
      part.analysis.lines > plain.lines) {
    std::abort();
  }

  Analyse("\x1f\x8b" + std::string(log));  // any bytes after the magic: no crash, no hang
  return 0;
}
