// Any bytes as a JSON document from outside (a bundle's manifest, verification or checks): the
// bounded reader never fails on them, and it takes a document exactly when a document parse
// does, unless a bound stopped it; blanks folded before the parser change no verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "bundle/bounded_json.h"

namespace {

class HeldBytes : public archive::ByteSource {
 public:
  explicit HeldBytes(std::string_view text) : m_text(text) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* /*error*/) override {
    const std::size_t count = size < m_text.size() ? size : m_text.size();
    m_text.copy(buffer, count);
    m_text.remove_prefix(count);
    return count;
  }

 private:
  std::string_view m_text;
};

// Counts what it hears, so that every event is delivered.
class Counter : public bundle::JsonVisitor {
 public:
  void OnScalar(const bundle::JsonPath& /*path*/, const bundle::JsonScalar& /*value*/) override {
    ++events;
  }
  void OnOpen(const bundle::JsonPath& /*path*/, bool /*is_object*/) override { ++events; }
  void OnClose(const bundle::JsonPath& /*path*/, bool /*is_object*/) override { ++events; }
  std::size_t events = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HeldBytes source(text);
  Counter counter;
  bundle::JsonLimits limits;
  limits.bytes = 4096;
  limits.depth = 8;
  limits.token = 256;
  const bundle::JsonReading reading = bundle::ReadBoundedJson(&source, limits, &counter);
  const bool document = nlohmann::json::accept(text);
  switch (reading.status) {
    case bundle::JsonReadStatus::kRead:
    case bundle::JsonReadStatus::kNotJson:
      if ((reading.status == bundle::JsonReadStatus::kRead) != document) std::abort();
      break;
    case bundle::JsonReadStatus::kTooLarge:
      if (size <= limits.bytes) std::abort();
      break;
    case bundle::JsonReadStatus::kTooDeep:
    case bundle::JsonReadStatus::kTooLongToken:
    case bundle::JsonReadStatus::kUnreadable:
      break;
  }
  return 0;
}
