// The counting of a JSON document's bytes: pieces read from the source, strings followed through
// their escapes, the bounds checked byte by byte.
#include "archive/json_bytes.h"

#include <string_view>

namespace archive {

int JsonBytes::Next() {
  for (;;) {
    if (m_tooLongToken || (m_used == m_got && !Refill())) return -1;
    const char c = m_piece[m_used++];
    const bool blank = !m_inString && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    if (blank && m_lastBlank) continue;
    m_lastBlank = blank;
    if (!CountInToken(c)) return -1;
    return static_cast<unsigned char>(c);
  }
}

bool JsonBytes::Refill() {
  if (m_ended) return false;
  m_got = m_source->Read(m_piece, sizeof m_piece, &m_error);
  m_used = 0;
  m_ended = m_got < sizeof m_piece;
  m_total += m_got;
  if (m_total > m_mostBytes) {
    m_tooLarge = true;
    m_ended = true;
    m_got = 0;
  }
  return m_got > 0;
}

// Follows strings (with their escapes; the quotes not counted) and runs of other token bytes;
// false past the limit.
bool JsonBytes::CountInToken(char c) {
  if (m_inString) {
    if (m_escaped) {
      m_escaped = false;
    } else if (c == '\\') {
      m_escaped = true;
    } else if (c == '"') {
      m_inString = false;
      m_tokenBytes = 0;
      return true;
    }
  } else if (c == '"') {
    m_inString = true;
    m_tokenBytes = 0;
    return true;
  } else if (std::string_view("{}[],: \t\r\n").find(c) != std::string_view::npos) {
    m_tokenBytes = 0;
    return true;
  }
  m_tooLongToken = ++m_tokenBytes > m_mostTokenBytes;
  return !m_tooLongToken;
}

}  // namespace archive
