// The bounded reading of a JSON document with nlohmann-json's SAX interface: the parser keeps
// its nesting on the heap and holds one token at a time; the bytes are counted as they go in, so
// a limit stops the read at the first byte past it.
#include "bundle/bounded_json.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "archive/json_bytes.h"

namespace bundle {
namespace {

using Json = nlohmann::json;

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
  auto bytes = std::make_unique<archive::JsonBytes>(source, limits.bytes, limits.token);
  PathHandler handler(visitor, limits.depth);
  const bool parsed = Json::sax_parse(archive::JsonByteIterator(bytes.get()),
                                      archive::JsonByteIterator(), &handler);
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
