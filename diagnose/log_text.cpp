// Byte-order mark detection and streaming UTF-16 to UTF-8 conversion for crash logs.
#include "diagnose/log_text.h"

namespace diagnose {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Whether start could still grow into mark.
bool MayBecome(std::string_view start, std::string_view mark) {
  return start.size() < mark.size() && mark.substr(0, start.size()) == start;
}

}  // namespace

void LogTextDecoder::Decode(std::string_view bytes, std::string* out) {
  if (m_encoding == LogEncoding::kUndecided) DecideEncoding(&bytes, out);
  switch (m_encoding) {
    case LogEncoding::kUndecided:
      return;
    case LogEncoding::kBytes:
    case LogEncoding::kUtf8Bom:
      out->append(bytes);
      return;
    case LogEncoding::kUtf16Le:
    case LogEncoding::kUtf16Be:
      DecodeUtf16(bytes, out);
      return;
  }
}

void LogTextDecoder::Finish(std::string* out) {
  if (m_encoding == LogEncoding::kUndecided) {
    // Too short for any mark: plain bytes.
    m_encoding = LogEncoding::kBytes;
    out->append(m_start);
    m_start.clear();
    return;
  }
  if (m_highSurrogate != 0 || m_oddByte >= 0) AppendUtf8(kReplacement, out);
  m_highSurrogate = 0;
  m_oddByte = -1;
}

// Takes bytes into m_start until a byte-order mark is recognised or ruled out; the bytes after
// the decision are left in *bytes.
void LogTextDecoder::DecideEncoding(std::string_view* bytes, std::string* out) {
  while (!bytes->empty() && m_encoding == LogEncoding::kUndecided) {
    m_start.push_back(bytes->front());
    bytes->remove_prefix(1);
    if (m_start == kUtf8Bom) {
      m_encoding = LogEncoding::kUtf8Bom;
    } else if (m_start == kUtf16LeBom && !MayBecome(m_start, kUtf8Bom)) {
      m_encoding = LogEncoding::kUtf16Le;
    } else if (m_start == kUtf16BeBom) {
      m_encoding = LogEncoding::kUtf16Be;
    } else if (!MayBecome(m_start, kUtf8Bom) && !MayBecome(m_start, kUtf16LeBom) &&
               !MayBecome(m_start, kUtf16BeBom)) {
      m_encoding = LogEncoding::kBytes;
      out->append(m_start);
    }
  }
  if (m_encoding != LogEncoding::kUndecided) m_start.clear();
}

void LogTextDecoder::DecodeUtf16(std::string_view bytes, std::string* out) {
  const bool little = m_encoding == LogEncoding::kUtf16Le;
  std::size_t at = 0;
  if (m_oddByte >= 0 && !bytes.empty()) {
    const auto first = static_cast<std::uint8_t>(m_oddByte);
    const auto second = static_cast<std::uint8_t>(bytes[0]);
    AddCodeUnit(little ? (second << 8 | first) : (first << 8 | second), out);
    m_oddByte = -1;
    at = 1;
  }
  for (; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
    AddCodeUnit(little ? (second << 8 | first) : (first << 8 | second), out);
  }
  if (at < bytes.size()) m_oddByte = static_cast<std::uint8_t>(bytes[at]);
}

void LogTextDecoder::AddCodeUnit(std::uint16_t unit, std::string* out) {
  if (m_highSurrogate != 0) {
    const std::uint16_t high = m_highSurrogate;
    m_highSurrogate = 0;
    if (IsLowSurrogate(unit)) {
      AppendUtf8(0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00), out);
      return;
    }
    AppendUtf8(kReplacement, out);
  }
  if (IsHighSurrogate(unit)) {
    m_highSurrogate = unit;
  } else if (IsLowSurrogate(unit)) {
    AppendUtf8(kReplacement, out);
  } else {
    AppendUtf8(unit, out);
  }
}

}  // namespace diagnose
