// Any bytes as a player's report: the streaming reader never fails on them (no depth or size
// crashes it), and whatever it says of a report that a document parse can hold, the document
// says too: the same verdict, the same release, the same keys in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_text.h"
#include "repair/report_reading.h"

namespace {

using Json = nlohmann::json;
using repair::ReportStatus;

// The report as a document says it, by the rules pack has always read reports with.
repair::ReportReading FromDocument(Json json) {
  repair::ReportReading reading;
  if (json.is_object() && json.contains("verification") && json["verification"].is_object()) {
    json = Json(json["verification"]);
  }
  if (!json.is_object() || !json.contains("release") || !json["missing"].is_array() ||
      !json["differing"].is_array() || !json["unreadable"].is_array()) {
    return reading;
  }
  if (!json["release"].is_string()) {
    reading.status = ReportStatus::kNoRelease;
    return reading;
  }
  const std::optional<std::u16string> release =
      platform::ToUtf16(platform::FromUtf8(json["release"].get<std::string>()));
  if (!release) return reading;
  for (const char16_t unit : *release) {
    if (unit > 0xFF) return reading;
    reading.release.push_back(static_cast<char>(unit));
  }
  const auto add = [&](const Json& path) {
    if (!path.is_string()) return false;
    const std::optional<std::u16string> key =
        platform::ToUtf16(platform::FromUtf8(path.get<std::string>()));
    if (key) reading.keys.push_back(*key);
    return key.has_value();
  };
  for (const Json& path : json["missing"]) {
    if (!add(path)) return repair::ReportReading();
  }
  for (const char* list : {"differing", "unreadable"}) {
    for (const Json& file : json[list]) {
      if (!file.is_object() || !add(file.value("path", Json()))) return repair::ReportReading();
    }
  }
  reading.status = ReportStatus::kRead;
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const repair::ReportReading streamed = repair::ParseReport(text);
  if (streamed.status == ReportStatus::kTooDeep || streamed.status == ReportStatus::kTooLarge ||
      streamed.status == ReportStatus::kTooLongToken) {
    return 0;  // beyond what a document parse is trusted with
  }
  const Json document = Json::parse(text, nullptr, false);
  const repair::ReportReading expected =
      document.is_discarded() ? repair::ReportReading() : FromDocument(document);
  if (streamed.status != expected.status ||
      (expected.status == ReportStatus::kRead &&
       (streamed.release != expected.release || streamed.keys != expected.keys))) {
    std::abort();
  }
  return 0;
}
