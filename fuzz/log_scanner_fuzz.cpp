// Any bytes as a crash log, fed in pieces of varying size: the scanner reports exactly what a
// plain line-by-line reading finds, and never holds more than its bounded segment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnose/log_scanner.h"

namespace {

using Found = std::vector<std::pair<std::string, std::uint64_t>>;  // rule id, line

// Whether line holds any marker of sign, found by a plain search.
bool Holds(std::string_view line, diagnose::Sign sign) {
  for (const diagnose::LogMarker& marker : diagnose::kLogMarkers) {
    if (marker.sign == sign && line.find(marker.text) != std::string_view::npos) return true;
  }
  return false;
}

// The straightforward reading: whole lines in memory, text up to the first NUL.
Found Reference(std::string_view log) {
  Found found;
  std::deque<bool> recent_video;
  std::uint64_t number = 0;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    std::string_view line = log.substr(start, end - start);
    line = line.substr(0, line.find('\0'));
    ++number;
    for (const diagnose::Rule& rule : diagnose::kRules) {
      if (!Holds(line, rule.sign)) continue;
      if (rule.condition == diagnose::Condition::kNone) {
        found.emplace_back(rule.id, number);
      } else {
        for (bool video : recent_video) {
          if (video) found.emplace_back(rule.id, number);
        }
      }
    }
    recent_video.push_back(Holds(line, diagnose::Sign::kVideo));
    if (recent_video.size() > diagnose::kRecentLines) recent_video.pop_front();
    start = end + 1;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size, the rest is the log.
  const std::size_t piece = 1 + data[0] % 97;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  Found found;
  diagnose::LogScanner scanner(
      [&found](const diagnose::Hit& hit) { found.emplace_back(hit.rule->id, hit.line); });
  for (std::size_t at = 0; at < log.size(); at += piece) scanner.Feed(log.substr(at, piece));
  scanner.Finish();
  if (found != Reference(log)) std::abort();
  return 0;
}
