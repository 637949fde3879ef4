// A JSON document's bytes as a streaming parser (nlohmann-json's SAX) reads them from outside
// input: one at a time, counted against a bound on the document and on each token, with runs of
// blanks outside strings handed on as one blank. The parser holds every byte since its token
// began, so a forged string, number or run of spaces would otherwise be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace archive {

class JsonBytes {
 public:
  JsonBytes(ByteSource* source, std::uint64_t most_bytes, std::size_t most_token_bytes)
      : m_source(source), m_mostBytes(most_bytes), m_mostTokenBytes(most_token_bytes) {}

  // The next byte, or -1 at the source's end, at a read error, at the first byte past
  // most_bytes, or at the first byte of a string or number past most_token_bytes.
  int Next();

  bool too_large() const { return m_tooLarge; }
  bool too_long_token() const { return m_tooLongToken; }
  const platform::Error& error() const { return m_error; }

 private:
  bool Refill();
  bool CountInToken(char c);

  ByteSource* m_source;
  std::uint64_t m_mostBytes;
  std::size_t m_mostTokenBytes;
  std::size_t m_tokenBytes = 0;
  bool m_inString = false;
  bool m_lastBlank = false;  // the last byte handed on was a blank outside a string
  bool m_escaped = false;
  bool m_tooLongToken = false;
  char m_piece[16 * 1024];
  std::size_t m_got = 0;
  std::size_t m_used = 0;
  std::uint64_t m_total = 0;
  bool m_ended = false;
  bool m_tooLarge = false;
  platform::Error m_error;
};

// The bytes as the input iterator the parser reads; a default one is the end.
class JsonByteIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  JsonByteIterator() = default;
  explicit JsonByteIterator(JsonBytes* bytes) : m_bytes(bytes) { Advance(); }

  const char& operator*() const { return m_char; }
  JsonByteIterator& operator++() {
    Advance();
    return *this;
  }
  bool operator==(const JsonByteIterator& other) const { return at_end() == other.at_end(); }
  bool operator!=(const JsonByteIterator& other) const { return !(*this == other); }

 private:
  void Advance() {
    m_current = m_bytes->Next();
    m_char = static_cast<char>(m_current);
  }
  bool at_end() const { return m_bytes == nullptr || m_current < 0; }

  JsonBytes* m_bytes = nullptr;
  int m_current = -1;
  char m_char = 0;
};

}  // namespace archive
