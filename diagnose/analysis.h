// The crash-log analysis: one pass over a log that gives the machine's facts and each finding
// once, with the line that first raised it and how many lines did.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnose/analysis_rules.h"
#include "diagnose/log_scanner.h"
#include "diagnose/log_text.h"
#include "diagnose/system_facts.h"
#include "platform/platform.h"

namespace diagnose {

// One finding of a log.
struct FindingReport {
  const AnalysisRule* rule = nullptr;
  std::uint64_t line = 0;   // 1-based line that first raised it
  std::uint64_t count = 0;  // lines that raised it
};

struct Analysis {
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;  // bytes of the log as stored
  LogEncoding encoding = LogEncoding::kUndecided;
  SystemFacts system;
  std::optional<std::uint64_t> crash_line;  // the first "Crash!!!" line
  std::vector<FindingReport> findings;      // in the order of kAnalysisRules
};

// Analyses a log fed in pieces of any size, in one pass and bounded memory. The bytes are decoded
// first (LogTextDecoder). A line ends at a line feed; a carriage return before it and NUL bytes
// (left by a crash or a power cut) are not text; the last line counts without a line break.
//
// Every line is searched whole for every marker, however long, the way LogScanner does it: the
// line passes through a segment of kSegmentBytes, and a full segment hands its last (longest
// marker - 1) bytes on to the next, so no occurrence can fall between two segments. Only the
// first SystemFactReader::kFactBytes of a line are kept for the facts; of earlier lines, one bit
// each for the last kRecentLines (whether they named a video). An analyser holds about 5 KiB and a
// few counters per rule, whatever the log; a UTF-16 log adds the decoded text of one 64 KiB piece
// at a time (at most 96 KiB). The marker index (64 KiB) is built once and shared.
class LogAnalyser {
 public:
  static constexpr std::size_t kSegmentBytes = 4096;
  // Every rule's markers, then the video and the crash marker: index i of a line's marker bits.
  static constexpr std::size_t kMaxMarkerSlots = kAnalysisRules.size() * kMaxMarkers + 2;

  // Analyses the next bytes of the log.
  void Feed(std::string_view bytes);
  // The log has ended; call once, after the last Feed.
  void Finish();
  // The result; complete after Finish, for the lines so far before it.
  Analysis Result() const;

 private:
  struct RuleState {
    std::uint64_t first_line = 0;
    std::uint64_t count = 0;
  };

  void AddText(std::string_view text);
  void AddLineText(std::string_view text);
  void SearchSegment();
  void EndLine();
  void RecordMarkers();
  bool LineHasMarkerOf(std::size_t rule) const;

  LogTextDecoder m_decoder;
  std::string m_decoded;                            // the current piece after decoding, reused
  std::array<char, kSegmentBytes + 8> m_segment{};  // 8 bytes of slack for the search
  std::size_t m_segmentSize = 0;
  std::string m_head;  // the first kFactBytes of the line
  std::bitset<kMaxMarkerSlots> m_lineMarkers;
  bool m_lineStarted = false;
  std::bitset<kRecentLines> m_recentVideo;  // bit i: the line i+1 lines back named a video
  std::array<RuleState, kAnalysisRules.size()> m_rules{};
  SystemFactReader m_facts;
  std::optional<std::uint64_t> m_crashLine;
  std::uint64_t m_lines = 0;
  std::uint64_t m_bytes = 0;
  bool m_finished = false;
};

struct AnalysisResult {
  bool opened = false;            // false: the log could not be opened, nothing was read
  bool read_error = false;        // a read failed part way; the lines before it were analysed
  platform::ErrorCode error = 0;  // the system's reason when !opened or read_error
  Analysis analysis;
};

// Analyses a whole log held in memory.
Analysis AnalyseBuffer(std::string_view bytes);

// Opens the log so that the game may keep writing it, analyses it and closes it.
AnalysisResult AnalyseLog(const platform::NativePath& log_path);

// Analyses an open log from its current position to its end (a file, a pipe, standard input);
// the caller keeps it.
AnalysisResult AnalyseStream(platform::File& log);

}  // namespace diagnose
