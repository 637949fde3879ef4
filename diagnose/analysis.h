// The crash-log analysis: one pass over a log that gives the machine's facts and each finding
// once, with the line that first raised it and how many lines did.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "diagnose/analysis_rules.h"
#include "diagnose/crash_signature.h"
#include "diagnose/log_reader.h"
#include "diagnose/log_sources.h"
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
  std::optional<std::uint64_t> crash_line;        // the first "Crash!!!" line
  std::vector<FindingReport> findings;            // in the order of kAnalysisRules
  std::optional<CrashSignature> crash_signature;  // its first native crash, else first exception
};

// Analyses a log fed in pieces of any size, in one pass and bounded memory. A LogLineReader reads
// it as decoded text (LogTextDecoder): a line ends at a line feed; a carriage return before it and
// NUL bytes (left by a crash or a power cut) are not text; the last line counts without a line
// break; every line is searched whole for every marker, however long. Only the first
// SystemFactReader::kFactBytes of a line are kept for the facts. An analyser holds about 5 KiB and
// a few counters per rule, whatever the log; a UTF-16 log adds the decoded text of one 64 KiB piece
// at a time (at most 96 KiB). The marker index (64 KiB) is built once and shared.
class LogAnalyser : private LineSink {
 public:
  static constexpr std::size_t kSegmentBytes = LogLineReader::kSegmentBytes;

  LogAnalyser();
  LogAnalyser(const LogAnalyser&) = delete;
  LogAnalyser& operator=(const LogAnalyser&) = delete;

  // Analyses the next bytes of the log.
  void Feed(std::string_view bytes) { m_reader.Feed(bytes); }
  // The log has ended; call once, after the last Feed.
  void Finish() { m_reader.Finish(); }
  // The result; complete after Finish, for the lines so far before it.
  Analysis Result() const;
  // The reader beneath, for ReadLogStream and ReadLogFile.
  LogLineReader& reader() { return m_reader; }

 private:
  struct RuleState {
    std::uint64_t first_line = 0;
    std::uint64_t count = 0;
    std::uint64_t last_line = 0;
    std::uint64_t held_line = 0;  // a line that counts unless the next one says otherwise
  };
  using RuleStates = std::array<RuleState, kAnalysisRules.size()>;

  void OnLine(const LogLine& line) override;
  static void SettleHeldLines(bool impossible_request, RuleStates* rules);
  bool RanOn(const RuleState& state) const;

  RuleStates m_rules{};
  bool m_holding = false;  // some rule holds a line back
  Signs m_previousSigns;   // the line before's, for kAnalysisLinesAfter
  SystemFactReader m_facts;
  CrashSignatureReader m_signature;
  std::optional<std::uint64_t> m_crashLine;
  std::uint64_t m_lastCrashLine = 0;
  std::uint64_t m_lastSceneLine = 0;
  LogLineReader m_reader;
};

struct AnalysisResult : LogRead {
  Analysis analysis;
};

// Analyses a whole log held in memory.
Analysis AnalyseBuffer(std::string_view bytes);

// Opens the log so that the game may keep writing it, analyses it and closes it.
AnalysisResult AnalyseLog(const platform::NativePath& log_path);

// Analyses an open log from its current position to its end (a file, a pipe, standard input);
// the caller keeps it.
AnalysisResult AnalyseStream(platform::File& log);

// Opens one log of ExpandLogSources and analyses it, decompressed; bytes counts the log's bytes
// after decompression. Not opened (!opened, error) when OpenLogSource fails.
AnalysisResult AnalyseSource(const LogSource& source);

}  // namespace diagnose
