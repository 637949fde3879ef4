// The crash-log analysis: decoding, line splitting, the bounded marker search, the rules' verdicts.
#include "diagnose/analysis.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diagnose/log_scanner.h"

namespace diagnose {
namespace {

// The slots after the rules' own: the video marker and the crash marker.
constexpr std::size_t kVideoSlot = kAnalysisRules.size() * kMaxMarkers;
constexpr std::size_t kCrashSlot = kVideoSlot + 1;
constexpr std::size_t kSlots = kCrashSlot + 1;
static_assert(kSlots == LogAnalyser::kMaxMarkerSlots);

// Bytes decoded at a time, so the decoded text stays small however large a piece is fed.
constexpr std::size_t kDecodeBytes = std::size_t{64} * 1024;

struct Marker {
  std::string_view text;
  std::size_t slot;
};

constexpr std::size_t kMarkerCount = [] {
  std::size_t count = 2;
  for (std::size_t rule = 0; rule < kAnalysisRules.size(); ++rule) {
    for (std::size_t k = 0; k < kMaxMarkers; ++k) {
      count += kAnalysisRules[rule].markers[k].empty() ? 0 : 1;
    }
  }
  return count;
}();

constexpr std::array<Marker, kMarkerCount> kMarkers = [] {
  std::array<Marker, kMarkerCount> markers{};
  std::size_t at = 0;
  for (std::size_t rule = 0; rule < kAnalysisRules.size(); ++rule) {
    for (std::size_t k = 0; k < kMaxMarkers; ++k) {
      const std::string_view& marker = kAnalysisRules[rule].markers[k];
      if (!marker.empty()) markers[at++] = {marker, rule * kMaxMarkers + k};
    }
  }
  markers[at++] = {kAnalysisVideoMarker, kVideoSlot};
  markers[at++] = {kCrashMarker, kCrashSlot};
  return markers;
}();

constexpr std::size_t kLongestMarker = [] {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    longest = std::max(longest, kMarkers[i].text.size());
  }
  return longest;
}();
constexpr std::size_t kOverlap = kLongestMarker - 1;
static_assert(LogAnalyser::kSegmentBytes > 2 * kOverlap, "a segment must move past its overlap");

// The search looks at each position's two bytes first: only where they begin some marker are the
// markers compared, first by their leading eight bytes in one load, so a line costs about one
// table look-up per byte whatever the number of rules.
constexpr std::size_t kPrefixBytes = 8;
static_assert(
    [] {
      for (std::size_t i = 0; i < kMarkers.size(); ++i) {
        if (kMarkers[i].text.size() < kPrefixBytes) return false;
      }
      return true;
    }(),
    "every marker is compared by its first eight bytes");

std::uint64_t Load8(const char* bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

struct Candidate {
  std::uint64_t prefix;  // the marker's first eight bytes as one number
  const Marker* marker;
};

struct MarkerIndex {
  std::array<std::uint8_t, 65536> pair_starts_marker{};
  std::array<std::vector<Candidate>, 256> by_first_byte;

  MarkerIndex() {
    for (const Marker& marker : kMarkers) {
      const auto first = static_cast<unsigned char>(marker.text[0]);
      const auto second = static_cast<unsigned char>(marker.text[1]);
      pair_starts_marker[first | second << 8] = 1;
      by_first_byte[first].push_back({Load8(marker.text.data()), &marker});
    }
  }
};

const MarkerIndex& Index() {
  static const MarkerIndex index;
  return index;
}

}  // namespace

void LogAnalyser::Feed(std::string_view bytes) {
  m_bytes += bytes.size();
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, kDecodeBytes);
    bytes.remove_prefix(piece.size());
    if (m_decoder.PassesThrough()) {
      AddText(piece);  // most logs: no copy
      continue;
    }
    m_decoded.clear();
    m_decoder.Decode(piece, &m_decoded);
    AddText(m_decoded);
  }
}

void LogAnalyser::Finish() {
  if (m_finished) return;
  m_finished = true;
  m_decoded.clear();
  m_decoder.Finish(&m_decoded);
  AddText(m_decoded);
  if (m_lineStarted) EndLine();
}

void LogAnalyser::AddText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      AddLineText(text);
      return;
    }
    AddLineText(text.substr(0, end));
    EndLine();
    text.remove_prefix(end + 1);
  }
}

// NUL bytes are dropped: the text either side of them is still the log's.
void LogAnalyser::AddLineText(std::string_view text) {
  if (text.empty()) return;
  m_lineStarted = true;
  while (!text.empty()) {
    const std::size_t nul = text.find('\0');
    std::string_view part = text.substr(0, nul);
    text.remove_prefix(nul == std::string_view::npos ? text.size() : nul + 1);
    if (m_head.size() < SystemFactReader::kFactBytes) {
      m_head.append(part.substr(0, SystemFactReader::kFactBytes - m_head.size()));
    }
    while (!part.empty()) {
      const std::size_t take = std::min(part.size(), kSegmentBytes - m_segmentSize);
      std::memcpy(m_segment.data() + m_segmentSize, part.data(), take);
      m_segmentSize += take;
      part.remove_prefix(take);
      if (m_segmentSize == kSegmentBytes) {
        SearchSegment();
        std::memmove(m_segment.data(), m_segment.data() + kSegmentBytes - kOverlap, kOverlap);
        m_segmentSize = kOverlap;
      }
    }
  }
}

// The segment is followed by kPrefixBytes of slack, so an eight-byte load near its end stays
// inside the array; a marker can only match where all of it lies within the segment.
void LogAnalyser::SearchSegment() {
  const MarkerIndex& index = Index();
  const char* text = m_segment.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t end = m_segmentSize < kPrefixBytes ? 0 : m_segmentSize - kPrefixBytes + 1;
  for (std::size_t at = 0; at < end; ++at) {
    if (index.pair_starts_marker[bytes[at] | bytes[at + 1] << 8] == 0) continue;
    const std::uint64_t prefix = Load8(text + at);
    for (const Candidate& candidate : index.by_first_byte[bytes[at]]) {
      const std::string_view marker = candidate.marker->text;
      if (candidate.prefix == prefix && at + marker.size() <= m_segmentSize &&
          std::memcmp(text + at + kPrefixBytes, marker.data() + kPrefixBytes,
                      marker.size() - kPrefixBytes) == 0) {
        m_lineMarkers.set(candidate.marker->slot);
      }
    }
  }
}

bool LogAnalyser::LineHasMarkerOf(std::size_t rule) const {
  for (std::size_t k = 0; k < kMaxMarkers; ++k) {
    if (m_lineMarkers[rule * kMaxMarkers + k]) return true;
  }
  return false;
}

void LogAnalyser::EndLine() {
  SearchSegment();
  ++m_lines;
  m_facts.ReadLine(m_head, m_lines);
  if (m_lineMarkers.any()) RecordMarkers();
  m_recentVideo <<= 1;
  m_recentVideo[0] = m_lineMarkers[kVideoSlot];
  m_lineMarkers.reset();
  m_segmentSize = 0;
  m_head.clear();
  m_lineStarted = false;
}

void LogAnalyser::RecordMarkers() {
  if (m_lineMarkers[kCrashSlot] && !m_crashLine) m_crashLine = m_lines;
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    // The recent-lines bits hold the lines before this one only: this line joins them below.
    const bool raised = kAnalysisRules[r].when == When::kAfterRecentVideo
                            ? LineHasMarkerOf(r) && m_recentVideo.any()
                            : LineHasMarkerOf(r);
    if (!raised) continue;
    if (m_rules[r].count++ == 0) m_rules[r].first_line = m_lines;
  }
}

Analysis LogAnalyser::Result() const {
  Analysis analysis;
  analysis.lines = m_lines;
  analysis.bytes = m_bytes;
  analysis.encoding = m_decoder.encoding();
  analysis.system = m_facts.Facts();
  analysis.crash_line = m_crashLine;
  std::array<std::optional<FindingReport>, kAnalysisRules.size()> raised;
  bool crash_explained = false;
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    const AnalysisRule& rule = kAnalysisRules[r];
    const RuleState& state = m_rules[r];
    switch (rule.when) {
      case When::kMarker:
      case When::kAfterRecentVideo:
        if (state.count > 0) raised[r] = FindingReport{&rule, state.first_line, state.count};
        break;
      case When::kAtLeast:
        if (state.count >= rule.min_lines) {
          raised[r] = FindingReport{&rule, state.first_line, state.count};
        }
        break;
      case When::kIntegratedGpu:
        if (analysis.system.integrated_gpu.value_or(false)) {
          raised[r] = FindingReport{&rule, analysis.system.gpu_line, 1};
        }
        break;
      case When::kUnexplainedCrash:
        break;
    }
    crash_explained = crash_explained || (raised[r] && rule.explains_crash);
  }
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    const AnalysisRule& rule = kAnalysisRules[r];
    if (rule.when == When::kUnexplainedCrash && m_rules[r].count > 0 && !crash_explained) {
      raised[r] = FindingReport{&rule, m_rules[r].first_line, m_rules[r].count};
    }
    if (raised[r]) analysis.findings.push_back(*raised[r]);
  }
  return analysis;
}

Analysis AnalyseBuffer(std::string_view bytes) {
  LogAnalyser analyser;
  analyser.Feed(bytes);
  analyser.Finish();
  return analyser.Result();
}

AnalysisResult AnalyseLog(const platform::NativePath& log_path) {
  AnalysisResult result;
  platform::File file = platform::OpenShared(log_path, &result.error);
  if (!file) return result;
  return AnalyseStream(file);
}

AnalysisResult AnalyseStream(platform::File& file) {
  AnalysisResult result;
  result.opened = true;
  LogAnalyser analyser;
  std::vector<char> chunk(kReadChunkBytes);
  for (;;) {
    platform::ErrorCode error = 0;
    const std::size_t got = file.Read(chunk.data(), chunk.size(), &error);
    analyser.Feed(std::string_view(chunk.data(), got));
    if (error != 0) {
      result.read_error = true;
      result.error = error;
      break;
    }
    if (got < chunk.size()) {
      analyser.Finish();
      break;
    }
  }
  result.analysis = analyser.Result();
  return result;
}

}  // namespace diagnose
