// A JSON document from outside read as a stream of events, within a size, a depth and a token
// length: nothing of it is held but the path to the value at hand and that value, so a forged
// document of gigabytes or thousands of levels costs what a small one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace bundle {

struct JsonLimits {
  std::size_t bytes = std::size_t{16} << 20;  // the document's length
  std::size_t depth = 32;                     // arrays and objects inside each other
  std::size_t token = std::size_t{64} << 10;  // a string's or a number's length
};

// What is above a value: for each array or object it is in, outermost first, the key it has in
// that object ("[]" for an array's item); a key is kept to kLongestPathKey bytes.
using JsonPath = std::vector<std::string>;
inline constexpr std::size_t kLongestPathKey = 64;

struct JsonScalar {
  enum class Type { kNull, kBool, kNumber, kString } type = Type::kNull;
  bool flag = false;
  std::uint64_t count = 0;  // kNumber: its value when a whole number from 0 to 2^64-1
  bool is_count = false;    // kNumber: whether count holds it
  std::string text;         // kString
};

// Hears the document as it is read.
class JsonVisitor {
 public:
  virtual void OnScalar(const JsonPath& path, const JsonScalar& value) = 0;
  virtual void OnOpen(const JsonPath& path, bool is_object) = 0;
  virtual void OnClose(const JsonPath& path, bool is_object) = 0;

 protected:
  ~JsonVisitor() = default;
};

enum class JsonReadStatus {
  kRead,
  kUnreadable,    // the bytes could not be read (error says why)
  kNotJson,       // not one JSON value
  kTooLarge,      // longer than the limit
  kTooDeep,       // nested deeper than the limit
  kTooLongToken,  // a string or number longer than the limit
};

struct JsonReading {
  JsonReadStatus status = JsonReadStatus::kNotJson;
  platform::Error error;  // kUnreadable
};

// Reads source to its end (or to the first byte past a limit), telling visitor each value. The
// visitor may have heard part of a document that then fails.
JsonReading ReadBoundedJson(archive::ByteSource* source, const JsonLimits& limits,
                            JsonVisitor* visitor);

}  // namespace bundle
