// The crash-log scanner: line splitting, bounded marker search, the rules, and its byte sources.
#include "diagnose/log_scanner.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogue/game_files.h"

namespace diagnose {
namespace {

// The rules' markers in table order, then the video marker: index i of a line's marker bits.
constexpr std::array<std::string_view, kRules.size() + 1> kMarkerList = [] {
  std::array<std::string_view, kRules.size() + 1> markers{};
  for (std::size_t i = 0; i < kRules.size(); ++i) markers[i] = kRules[i].marker;
  markers[kRules.size()] = kVideoMarker;
  return markers;
}();
constexpr std::size_t kVideoBit = kRules.size();

constexpr std::size_t kLongestMarker = [] {
  std::size_t longest = 0;
  for (std::string_view marker : kMarkerList) longest = std::max(longest, marker.size());
  return longest;
}();
// A full segment hands its last kOverlap bytes to the next one, so an occurrence that starts in
// one segment and ends in the next is still seen whole.
constexpr std::size_t kOverlap = kLongestMarker - 1;
static_assert(LogScanner::kSegmentBytes > 2 * kOverlap,
              "a segment must move well past its overlap");

}  // namespace

platform::NativePath LogPath(const platform::NativePath& game_directory) {
  return catalogue::GameFilePath(game_directory, catalogue::kRunLogName);
}

LogScanner::LogScanner(HitHandler on_hit) : m_onHit(std::move(on_hit)) {}

void LogScanner::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      AddText(bytes);
      return;
    }
    AddText(bytes.substr(0, end));
    EndLine();
    bytes.remove_prefix(end + 1);
  }
}

void LogScanner::Finish() {
  if (m_lineStarted) EndLine();
}

// A carriage return needs no handling: no marker holds one, so one before the line feed can
// neither make nor break a match, exactly as if it had been dropped.
void LogScanner::AddText(std::string_view text) {
  if (text.empty()) return;
  m_lineStarted = true;
  if (m_textEnded) return;
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    text = text.substr(0, nul);
    m_textEnded = true;
  }
  while (!text.empty()) {
    const std::size_t take = std::min(text.size(), kSegmentBytes - m_segmentSize);
    std::memcpy(m_segment.data() + m_segmentSize, text.data(), take);
    m_segmentSize += take;
    text.remove_prefix(take);
    if (m_segmentSize == kSegmentBytes) {
      SearchSegment();
      std::memmove(m_segment.data(), m_segment.data() + kSegmentBytes - kOverlap, kOverlap);
      m_segmentSize = kOverlap;
    }
  }
}

void LogScanner::SearchSegment() {
  const std::string_view segment(m_segment.data(), m_segmentSize);
  for (std::size_t i = 0; i < kMarkerList.size(); ++i) {
    if (!m_lineMarkers[i] && segment.find(kMarkerList[i]) != std::string_view::npos) {
      m_lineMarkers.set(i);
    }
  }
}

void LogScanner::EndLine() {
  SearchSegment();
  ++m_lines;
  for (const Rule& rule : kRules) {
    if (!m_lineMarkers[static_cast<std::size_t>(&rule - kRules.data())]) continue;
    // The window holds the lines before this one only: this line joins it below.
    const std::size_t advices = rule.condition == Condition::kNone ? 1 : m_recentVideo.count();
    for (std::size_t k = 0; k < advices; ++k) {
      m_found = true;
      if (m_onHit) m_onHit(Hit{&rule, m_lines});
    }
  }
  m_recentVideo <<= 1;
  m_recentVideo[0] = m_lineMarkers[kVideoBit];
  m_lineMarkers.reset();
  m_segmentSize = 0;
  m_lineStarted = false;
  m_textEnded = false;
}

ScanResult ScanBuffer(std::string_view bytes, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  scanner.Feed(bytes);
  scanner.Finish();
  ScanResult result;
  result.opened = true;
  result.found = scanner.found();
  result.lines = scanner.lines();
  return result;
}

ScanResult ScanStream(platform::File& file, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  ScanResult result;
  result.opened = true;
  std::vector<char> chunk(kReadChunkBytes);
  for (;;) {
    platform::ErrorCode error = 0;
    const std::size_t got = file.Read(chunk.data(), chunk.size(), &error);
    scanner.Feed(std::string_view(chunk.data(), got));
    if (error != 0) {
      result.read_error = true;
      result.error = error;
      break;
    }
    if (got < chunk.size()) {
      scanner.Finish();
      break;
    }
  }
  result.found = scanner.found();
  result.lines = scanner.lines();
  return result;
}

ScanResult ScanLog(const platform::NativePath& log_path, const HitHandler& on_hit) {
  platform::ErrorCode error = 0;
  platform::File file = platform::OpenShared(log_path, &error);
  if (!file) {
    ScanResult result;
    result.error = error;
    return result;
  }
  return ScanStream(file, on_hit);
}

}  // namespace diagnose
