// Turns a log's bytes, in whatever encoding a player's tools saved it, into UTF-8-compatible text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace diagnose {

// How a log's bytes are read, decided by its first bytes.
enum class LogEncoding {
  kUndecided,  // fewer than the bytes a byte-order mark needs have arrived
  kBytes,      // no byte-order mark: UTF-8 or an ANSI code page, passed on byte for byte
  kUtf8Bom,    // UTF-8 with its byte-order mark, which is dropped
  kUtf16Le,    // UTF-16 little-endian with its byte-order mark
  kUtf16Be,    // UTF-16 big-endian with its byte-order mark
};

// Decodes a log fed in pieces of any size. Logs without a byte-order mark pass through
// unchanged, so every ASCII marker is found in UTF-8 and ANSI alike; UTF-16 becomes UTF-8 (an
// unpaired surrogate becomes U+FFFD). Holds at most three bytes between pieces: a byte-order mark
// being read, half a code unit, or a high surrogate waiting for its partner.
class LogTextDecoder {
 public:
  // Appends the text of the next bytes to *out (which is not cleared).
  void Decode(std::string_view bytes, std::string* out);
  // The log has ended: flushes what was held. A lone last byte of UTF-16 becomes U+FFFD.
  void Finish(std::string* out);

  LogEncoding encoding() const { return m_encoding; }
  // Whether the encoding is known and leaves bytes as they are: then a caller may take the bytes
  // itself instead of calling Decode.
  bool PassesThrough() const {
    return m_encoding == LogEncoding::kBytes || m_encoding == LogEncoding::kUtf8Bom;
  }

 private:
  void DecideEncoding(std::string_view* bytes, std::string* out);
  void DecodeUtf16(std::string_view bytes, std::string* out);
  void AddCodeUnit(std::uint16_t unit, std::string* out);

  LogEncoding m_encoding = LogEncoding::kUndecided;
  std::string m_start;                // the first bytes while the encoding is undecided
  int m_oddByte = -1;                 // the first byte of a UTF-16 code unit, or -1
  std::uint16_t m_highSurrogate = 0;  // a high surrogate waiting for its low one, or 0
};

}  // namespace diagnose
