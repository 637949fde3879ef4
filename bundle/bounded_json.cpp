// The bounded reading of a JSON document with nlohmann-json's SAX interface: the parser keeps
// its nesting on the heap and holds one token at a time; the bytes are counted as they go in, so
// a limit stops the read at the first byte past it.
#include "bundle/bounded_json.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace bundle {
namespace {

using Json = nlohmann::json;

// The document's bytes one at a time, read in pieces and counted: the end comes at the source's
// end, at a read error, past the size limit, or past the token limit inside a string or a number.
class CountedBytes {
 public:
  CountedBytes(archive::ByteSource* source, const JsonLimits& limits)
      : m_source(source), m_limits(limits) {}

  // A run of blanks outside strings reaches the parser as one blank: the parser keeps every byte
  // since its last token began, so a forged run of a GiB of spaces would be held whole.
  int Next() {
    for (;;) {
      if (m_tooLongToken || (m_used == m_got && !Refill())) return -1;
      const char c = m_piece[m_used++];
      const bool blank = !m_inString && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
      if (blank && m_lastBlank) continue;
      m_lastBlank = blank;
      if (!Counted(c)) return -1;
      return static_cast<unsigned char>(c);
    }
  }
  bool too_large() const { return m_tooLarge; }
  bool too_long_token() const { return m_tooLongToken; }
  const platform::Error& error() const { return m_error; }

 private:
  bool Refill() {
    if (m_ended) return false;
    m_got = m_source->Read(m_piece, sizeof m_piece, &m_error);
    m_used = 0;
    m_ended = m_got < sizeof m_piece;
    m_total += m_got;
    if (m_total > m_limits.bytes) {
      m_tooLarge = true;
      m_ended = true;
      m_got = 0;
    }
    return m_got > 0;
  }

  // Follows strings (escapes included) and runs of other token bytes; false past the limit.
  bool Counted(char c) {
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
    m_tooLongToken = ++m_tokenBytes > m_limits.token;
    return !m_tooLongToken;
  }

  archive::ByteSource* m_source;
  JsonLimits m_limits;
  std::size_t m_tokenBytes = 0;
  bool m_inString = false;
  bool m_lastBlank = false;  // the last byte handed on was a blank outside a string
  bool m_escaped = false;
  bool m_tooLongToken = false;
  char m_piece[16 * 1024];
  std::size_t m_got = 0;
  std::size_t m_used = 0;
  std::size_t m_total = 0;
  bool m_ended = false;
  bool m_tooLarge = false;
  platform::Error m_error;
};

// The counted bytes as the input iterator the parser reads; a default one is the end.
class ByteIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ByteIterator() = default;
  explicit ByteIterator(CountedBytes* bytes) : m_bytes(bytes) { Advance(); }

  const char& operator*() const { return m_char; }
  ByteIterator& operator++() {
    Advance();
    return *this;
  }
  bool operator==(const ByteIterator& other) const { return at_end() == other.at_end(); }
  bool operator!=(const ByteIterator& other) const { return !(*this == other); }

 private:
  void Advance() {
    m_current = m_bytes->Next();
    m_char = static_cast<char>(m_current);
  }
  bool at_end() const { return m_bytes == nullptr || m_current < 0; }

  CountedBytes* m_bytes = nullptr;
  int m_current = -1;
  char m_char = 0;
};

JsonScalar ScalarOf(JsonScalar::Type type) {
  JsonScalar scalar;
  scalar.type = type;
  return scalar;
}

// Turns the parser's events into the visitor's, keeping the path.
class PathHandler : public nlohmann::json_sax<Json> {
 public:
  PathHandler(JsonVisitor* visitor, std::size_t depth) : m_visitor(visitor), m_depth(depth) {}

  bool null() override { return Scalar(JsonScalar{}); }
  bool boolean(bool value) override {
    JsonScalar scalar = ScalarOf(JsonScalar::Type::kBool);
    scalar.flag = value;
    return Scalar(scalar);
  }
  bool number_integer(number_integer_t value) override {
    JsonScalar scalar = ScalarOf(JsonScalar::Type::kNumber);
    scalar.is_count = value >= 0;
    scalar.count = scalar.is_count ? static_cast<std::uint64_t>(value) : 0;
    return Scalar(scalar);
  }
  bool number_unsigned(number_unsigned_t value) override {
    JsonScalar scalar = ScalarOf(JsonScalar::Type::kNumber);
    scalar.is_count = true;
    scalar.count = value;
    return Scalar(scalar);
  }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override {
    return Scalar(ScalarOf(JsonScalar::Type::kNumber));
  }
  bool string(string_t& value) override {
    JsonScalar scalar = ScalarOf(JsonScalar::Type::kString);
    scalar.text = std::move(value);
    return Scalar(scalar);
  }
  bool binary(binary_t& /*value*/) override { return false; }
  bool start_object(std::size_t /*elements*/) override { return Open(true); }
  bool key(string_t& key) override {
    if (key.size() > kLongestPathKey) key.resize(kLongestPathKey);
    m_path.back() = std::move(key);
    return true;
  }
  bool end_object() override { return Close(true); }
  bool start_array(std::size_t /*elements*/) override { return Open(false); }
  bool end_array() override { return Close(false); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

  bool too_deep() const { return m_tooDeep; }

 private:
  bool Scalar(const JsonScalar& value) {
    m_visitor->OnScalar(m_path, value);
    return true;
  }
  bool Open(bool is_object) {
    if (m_path.size() >= m_depth) {
      m_tooDeep = true;
      return false;
    }
    m_visitor->OnOpen(m_path, is_object);
    m_path.emplace_back(is_object ? "" : "[]");
    return true;
  }
  bool Close(bool is_object) {
    m_path.pop_back();
    m_visitor->OnClose(m_path, is_object);
    return true;
  }

  JsonVisitor* m_visitor;
  std::size_t m_depth;
  JsonPath m_path;
  bool m_tooDeep = false;
};

}  // namespace

JsonReading ReadBoundedJson(archive::ByteSource* source, const JsonLimits& limits,
                            JsonVisitor* visitor) {
  auto bytes = std::make_unique<CountedBytes>(source, limits);
  PathHandler handler(visitor, limits.depth);
  const bool parsed = Json::sax_parse(ByteIterator(bytes.get()), ByteIterator(), &handler);
  JsonReading reading;
  if (!bytes->error().ok()) {
    reading.status = JsonReadStatus::kUnreadable;
    reading.error = bytes->error();
  } else if (bytes->too_large()) {
    reading.status = JsonReadStatus::kTooLarge;
  } else if (bytes->too_long_token()) {
    reading.status = JsonReadStatus::kTooLongToken;
  } else if (handler.too_deep()) {
    reading.status = JsonReadStatus::kTooDeep;
  } else if (parsed) {
    reading.status = JsonReadStatus::kRead;
  }
  return reading;
}

}  // namespace bundle
