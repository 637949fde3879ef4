// The crash-log reader: decoding, line splitting, the bounded marker search and the file loop.
#include "diagnose/log_reader.h"

#include <algorithm>
#include <cstring>

#include "catalogue/game_files.h"

namespace diagnose {
namespace {

// A two-line marker: its parts either side of the line break.
constexpr std::size_t kNoBreak = std::string_view::npos;
constexpr std::size_t BreakAt(std::string_view marker) { return marker.find('\n'); }

constexpr std::size_t kLongestMarker = [] {
  std::size_t longest = 0;
  for (const LogMarker& marker : kLogMarkers) {
    if (BreakAt(marker.text) == kNoBreak) longest = std::max(longest, marker.text.size());
  }
  return longest;
}();
// A full segment hands its last kOverlap bytes to the next one, so an occurrence that starts in
// one segment and ends in the next is still seen whole.
constexpr std::size_t kOverlap = kLongestMarker - 1;
static_assert(LogLineReader::kSegmentBytes > 2 * kOverlap,
              "a segment must move well past its overlap");
static_assert(
    [] {
      for (const LogMarker& marker : kLogMarkers) {
        if (marker.text.size() < 2) return false;
      }
      return true;
    }(),
    "every marker is looked up by its first two bytes");
// The end of a line is read from its segment, which keeps at least kOverlap bytes of a long line.
static_assert(
    [] {
      for (const LogMarker& marker : kLogMarkers) {
        const std::size_t at = BreakAt(marker.text);
        if (at == kNoBreak) continue;
        const std::size_t after = marker.text.size() - at - 1;
        if (at == 0 || after == 0 || marker.text.find('\n', at + 1) != kNoBreak) return false;
        if (at + 1 > MarkerSearch::kBreakBytes || after > MarkerSearch::kBreakBytes) return false;
        if (MarkerSearch::kBreakBytes > kOverlap) return false;
      }
      return true;
    }(),
    "a two-line marker has one break, parts shorter than a kept line end and start");

constexpr std::size_t kPrefixBytes = MarkerSearch::kSlackBytes;

// Bytes decoded at a time, so the decoded text stays small however large a piece is fed.
constexpr std::size_t kDecodeBytes = std::size_t{64} * 1024;

std::uint64_t Load8(const char* bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The first (up to) eight bytes of text as Load8 would see them, zeros after its end.
std::uint64_t Prefix(std::string_view text) {
  std::uint64_t value = 0;
  std::memcpy(&value, text.data(), std::min(text.size(), kPrefixBytes));
  return value;
}

std::uint64_t PrefixMask(std::size_t size) {
  const std::array<unsigned char, kPrefixBytes> ones = {0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF};
  std::uint64_t value = 0;
  std::memcpy(&value, ones.data(), std::min(size, kPrefixBytes));
  return value;
}

}  // namespace

MarkerSearch::MarkerSearch(const Signs& signs) {
  m_shortest = kLongestMarker;
  for (const LogMarker& marker : kLogMarkers) {
    if (!signs[Bit(marker.sign)]) continue;
    if (const std::size_t at = BreakAt(marker.text); at != kNoBreak) {
      m_twoLine.push_back(
          {marker.text.substr(0, at), marker.text.substr(at + 1), Bit(marker.sign)});
      m_endsFirstPart[static_cast<unsigned char>(marker.text[at - 1])] = true;
      continue;
    }
    const auto first = static_cast<unsigned char>(marker.text[0]);
    const auto second = static_cast<unsigned char>(marker.text[1]);
    m_pairStartsMarker[first | second << 8] = 1;
    m_byFirstByte[first].push_back(
        {Prefix(marker.text), PrefixMask(marker.text.size()), marker.text, Bit(marker.sign)});
    m_shortest = std::min(m_shortest, marker.text.size());
  }
}

// A load near the end of text reaches into the slack after it; the mask and the length check
// keep what lies there from deciding a match.
void MarkerSearch::Search(std::string_view text, Signs* found) const {
  const char* data = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const std::size_t size = text.size();
  const std::size_t end = size < m_shortest ? 0 : size - m_shortest + 1;
  for (std::size_t at = 0; at < end; ++at) {
    if (m_pairStartsMarker[bytes[at] | bytes[at + 1] << 8] == 0) continue;
    const std::uint64_t loaded = Load8(data + at);
    for (const Candidate& candidate : m_byFirstByte[bytes[at]]) {
      const std::string_view marker = candidate.text;
      if ((loaded & candidate.mask) == candidate.prefix && at + marker.size() <= size &&
          (marker.size() <= kPrefixBytes ||
           std::memcmp(data + at + kPrefixBytes, marker.data() + kPrefixBytes,
                       marker.size() - kPrefixBytes) == 0)) {
        found->set(candidate.bit);
      }
    }
  }
}

void MarkerSearch::SearchBreak(std::string_view previous_end, std::string_view next_start,
                               Signs* found) const {
  for (const TwoLine& marker : m_twoLine) {
    if (previous_end.size() >= marker.before.size() &&
        previous_end.substr(previous_end.size() - marker.before.size()) == marker.before &&
        next_start.substr(0, marker.after.size()) == marker.after) {
      found->set(marker.bit);
    }
  }
}

LogLineReader::LogLineReader(LogText text, const MarkerSearch& search, std::size_t head_bytes,
                             LineSink& sink)
    : m_text(text),
      m_search(search),
      m_headBytes(head_bytes),
      m_sink(sink),
      m_keepLineStart(search.HasTwoLineMarkers() && head_bytes < MarkerSearch::kBreakBytes) {}

void LogLineReader::Feed(std::string_view bytes) {
  m_bytes += bytes.size();
  if (m_text == LogText::kRawBytes) {
    SplitLines(bytes);
    return;
  }
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, kDecodeBytes);
    bytes.remove_prefix(piece.size());
    if (m_decoder.PassesThrough()) {
      SplitLines(piece);  // most logs: no copy
      continue;
    }
    m_decoded.clear();
    m_decoder.Decode(piece, &m_decoded);
    SplitLines(m_decoded);
  }
}

void LogLineReader::Finish() {
  if (m_finished) return;
  m_finished = true;
  if (m_text == LogText::kDecoded) {
    m_decoded.clear();
    m_decoder.Finish(&m_decoded);
    SplitLines(m_decoded);
  }
  if (m_lineStarted) EndLine();
}

void LogLineReader::SplitLines(std::string_view text) {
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

void LogLineReader::AddLineText(std::string_view text) {
  if (text.empty()) return;
  m_lineStarted = true;
  while (!text.empty() && !m_textEnded) {
    const std::size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    text.remove_prefix(nul == std::string_view::npos ? text.size() : nul + 1);
    m_textEnded = nul != std::string_view::npos && m_text == LogText::kRawBytes;
    if (m_text == LogText::kDecoded) {
      m_cleaner.Add(part, [this](std::string_view clean) { KeepText(clean); });
    } else {
      KeepText(part);
    }
  }
}

void LogLineReader::KeepText(std::string_view text) {
  if (m_head.size() < m_headBytes) m_head.append(text.substr(0, m_headBytes - m_head.size()));
  KeepLineStart(text);
  AddToSegment(text);
}

void LogLineReader::AddToSegment(std::string_view text) {
  while (!text.empty()) {
    const std::size_t take = std::min(text.size(), kSegmentBytes - m_segmentSize);
    std::memcpy(m_segment.data() + m_segmentSize, text.data(), take);
    m_segmentSize += take;
    text.remove_prefix(take);
    if (m_segmentSize == kSegmentBytes) {
      m_search.Search(std::string_view(m_segment.data(), m_segmentSize), &m_signs);
      std::memmove(m_segment.data(), m_segment.data() + kSegmentBytes - kOverlap, kOverlap);
      m_segmentSize = kOverlap;
    }
  }
}

void LogLineReader::KeepLineStart(std::string_view text) {
  if (!m_keepLineStart || m_lineStartSize == m_lineStart.size()) return;
  const std::size_t take = std::min(text.size(), m_lineStart.size() - m_lineStartSize);
  std::memcpy(m_lineStart.data() + m_lineStartSize, text.data(), take);
  m_lineStartSize += take;
}

std::string_view LogLineReader::LineStart() const {
  if (m_keepLineStart) return std::string_view(m_lineStart.data(), m_lineStartSize);
  return m_head;
}

// Looks for the two-line markers across the break before the current line, then keeps the
// current line's end (the end of its segment, a carriage return left out) for the next, when it
// may end a first part.
void LogLineReader::SearchLineBreak() {
  if (m_previousEndSize > 0) {
    m_search.SearchBreak(std::string_view(m_previousEnd.data(), m_previousEndSize), LineStart(),
                         &m_signs);
  }
  std::size_t end = m_segmentSize;
  if (end > 0 && m_segment[end - 1] == '\r') --end;
  m_previousEndSize = 0;
  if (end > 0 && m_search.MayEndFirstPart(m_segment[end - 1])) {
    m_previousEndSize = std::min(end, m_previousEnd.size());
    std::memcpy(m_previousEnd.data(), m_segment.data() + end - m_previousEndSize,
                m_previousEndSize);
  }
  m_lineStartSize = 0;
}

void LogLineReader::EndLine() {
  if (m_text == LogText::kDecoded) {
    m_cleaner.EndLine([this](std::string_view clean) { KeepText(clean); });
  }
  m_search.Search(std::string_view(m_segment.data(), m_segmentSize), &m_signs);
  if (m_search.HasTwoLineMarkers()) SearchLineBreak();
  ++m_lines;
  // The recent-lines bits hold the lines before this one only: this line joins them below.
  m_sink.OnLine(LogLine{m_lines, m_signs, m_recentVideo, m_head});
  m_recentVideo <<= 1;
  m_recentVideo[0] = m_signs[Bit(Sign::kVideo)];
  m_signs.reset();
  m_segmentSize = 0;
  m_head.clear();
  m_lineStarted = false;
  m_textEnded = false;
}

platform::NativePath LogPath(const platform::NativePath& game_directory) {
  return catalogue::GameFilePath(game_directory, catalogue::kRunLogName);
}

LogRead ReadLogBytes(archive::ByteSource& bytes, LogLineReader& reader) {
  LogRead read;
  read.opened = true;
  std::vector<char> chunk(archive::kReadChunkBytes);
  for (;;) {
    platform::Error error;
    const std::size_t got = bytes.Read(chunk.data(), chunk.size(), &error);
    reader.Feed(std::string_view(chunk.data(), got));
    if (!error.ok()) {
      read.read_error = true;
      read.error = error;
      return read;
    }
    if (got < chunk.size()) {
      reader.Finish();
      return read;
    }
  }
}

LogRead ReadLogStream(platform::File& file, LogLineReader& reader) {
  archive::FileBytes bytes(file);
  return ReadLogBytes(bytes, reader);
}

LogRead ReadLogFile(const platform::NativePath& log_path, LogLineReader& reader) {
  LogRead read;
  platform::File file = platform::OpenShared(log_path, &read.error);
  if (!file) return read;
  return ReadLogStream(file, reader);
}

}  // namespace diagnose
