// The crash-log analysis: its rules applied to each line the reader hands on, and their verdicts.
#include "diagnose/analysis.h"

#include <memory>

#include "diagnose/allocation_request.h"

namespace diagnose {
namespace {

// The markers the rules look for, the video files' and the crash handler's.
const MarkerSearch& AnalysisSearch() {
  static const MarkerSearch search = [] {
    Signs signs;
    for (const AnalysisRule& rule : kAnalysisRules) {
      if (rule.sign != Sign::kNone) signs.set(Bit(rule.sign));
    }
    for (const SignAlias& alias : kAnalysisSignAliases) signs.set(Bit(alias.marker));
    for (const LineAfter& after : kAnalysisLinesAfter) signs.set(Bit(after.previous));
    signs.set(Bit(Sign::kVideo));
    signs.set(Bit(Sign::kCrash));
    signs.set(Bit(Sign::kSceneLoaded));
    return MarkerSearch(signs);
  }();
  return search;
}

// Adds the sign each alias stands for and keeps the alias's own. The set is changed while the
// table is walked, so an alias of an alias resolves only if its entry comes later in the table.
Signs WithAliases(Signs signs) {
  for (const SignAlias& alias : kAnalysisSignAliases) {
    if (signs[Bit(alias.marker)]) signs.set(Bit(alias.as));
  }
  return signs;
}

std::string_view WithoutBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The signs a line holds because of the line before it (kAnalysisLinesAfter). The head holds the
// whole of any line short enough to be one of them.
Signs LinesAfter(const Signs& previous, std::string_view head) {
  Signs signs;
  for (const LineAfter& after : kAnalysisLinesAfter) {
    if (previous[Bit(after.previous)] && WithoutBlanks(head) == after.whole_line) {
      signs.set(Bit(after.as));
    }
  }
  return signs;
}

// A request exactly at the limit is still possible; only a larger one counts. A line without a
// readable size yields false.
bool AsksImpossibleSize(const Signs& signs, std::string_view head) {
  if (!signs[Bit(Sign::kAllocationRequest)]) return false;
  const std::optional<std::uint64_t> bytes = RequestedBytes(head);
  return bytes && *bytes > kImpossibleRequestBytes;
}

AnalysisResult Result(const LogRead& read, const LogAnalyser& analyser) {
  return AnalysisResult{read, analyser.Result()};
}

}  // namespace

LogAnalyser::LogAnalyser()
    : m_reader(LogText::kDecoded, AnalysisSearch(), SystemFactReader::kFactBytes, *this) {}

void LogAnalyser::OnLine(const LogLine& line) {
  m_facts.ReadLine(line.head, line.number);
  m_signature.ReadLine(line.head, line.number);
  const bool impossible_request = AsksImpossibleSize(line.signs, line.head);
  if (m_holding) {
    SettleHeldLines(impossible_request, &m_rules);
    m_holding = false;
  }
  const Signs after = m_previousSigns.any() ? LinesAfter(m_previousSigns, line.head) : Signs{};
  m_previousSigns = line.signs;
  if (line.signs.none() && after.none()) return;  // most lines
  const Signs signs = WithAliases(line.signs) | after;
  if (signs[Bit(Sign::kCrash)]) {
    if (!m_crashLine) m_crashLine = line.number;
    m_lastCrashLine = line.number;
  }
  if (signs[Bit(Sign::kSceneLoaded)]) m_lastSceneLine = line.number;
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    const AnalysisRule& rule = kAnalysisRules[r];
    const bool holds = rule.sign != Sign::kNone && signs[Bit(rule.sign)];
    if (!holds) continue;
    RuleState& state = m_rules[r];
    if (rule.when == When::kUnlessImpossibleRequest) {
      state.held_line = line.number;  // the next line decides
      m_holding = true;
      continue;
    }
    if (rule.when == When::kAfterRecentVideo && line.recent_video.none()) continue;
    if (rule.when == When::kImpossibleRequest && !impossible_request) continue;
    if (state.count++ == 0) state.first_line = line.number;
    state.last_line = line.number;
  }
}

// A held line counts unless the line after it asked for an impossible size.
void LogAnalyser::SettleHeldLines(bool impossible_request, RuleStates* rules) {
  for (RuleState& state : *rules) {
    // 0 marks a rule that holds nothing, which relies on line numbers never being 0.
    if (state.held_line == 0) continue;
    if (!impossible_request) {
      if (state.count++ == 0) state.first_line = state.held_line;
      state.last_line = state.held_line;
    }
    state.held_line = 0;
  }
}

bool LogAnalyser::RanOn(const RuleState& state) const {
  return m_lastSceneLine > state.last_line && m_lastCrashLine < state.last_line;
}

Analysis LogAnalyser::Result() const {
  Analysis analysis;
  analysis.lines = m_reader.lines();
  analysis.bytes = m_reader.bytes();
  analysis.encoding = m_reader.encoding();
  analysis.system = m_facts.Facts();
  analysis.crash_line = m_crashLine;
  analysis.crash_signature = m_signature.Result();
  // A line still held is the log's last so far: nothing came after it to say otherwise.
  RuleStates rules = m_rules;
  SettleHeldLines(false, &rules);
  std::array<std::optional<FindingReport>, kAnalysisRules.size()> raised;
  bool crash_explained = false;
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    const AnalysisRule& rule = kAnalysisRules[r];
    const RuleState& state = rules[r];
    const FindingReport report{&rule, state.first_line, state.count};
    switch (rule.when) {
      case When::kMarker:
      case When::kAfterRecentVideo:
      case When::kUnlessImpossibleRequest:
      case When::kImpossibleRequest:
        if (state.count > 0) raised[r] = report;
        break;
      case When::kUnlessRanOn:
        if (state.count > 0 && !RanOn(state)) raised[r] = report;
        break;
      case When::kRanOn:
        if (state.count > 0 && RanOn(state)) raised[r] = report;
        break;
      case When::kAtLeast:
        if (state.count >= rule.min_lines) raised[r] = report;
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
    if (rule.when == When::kUnexplainedCrash && rules[r].count > 0 && !crash_explained) {
      raised[r] = FindingReport{&rule, rules[r].first_line, rules[r].count};
    }
    if (raised[r]) analysis.findings.push_back(*raised[r]);
  }
  return analysis;
}

// Finish has to come between the last Feed and Result, as it ends the input.
Analysis AnalyseBuffer(std::string_view bytes) {
  LogAnalyser analyser;
  analyser.Feed(bytes);
  analyser.Finish();
  return analyser.Result();
}

// The analysis is returned even when the read fails, so callers must look at the read outcome
// beside it.
AnalysisResult AnalyseLog(const platform::NativePath& log_path) {
  LogAnalyser analyser;
  const LogRead read = ReadLogFile(log_path, analyser.reader());
  return Result(read, analyser);
}

AnalysisResult AnalyseStream(platform::File& file) {
  LogAnalyser analyser;
  const LogRead read = ReadLogStream(file, analyser.reader());
  return Result(read, analyser);
}

AnalysisResult AnalyseSource(const LogSource& source) {
  AnalysisResult result;
  std::unique_ptr<archive::ByteSource> bytes = OpenLogSource(source, &result.error);
  if (!bytes) return result;
  LogAnalyser analyser;
  const LogRead read = ReadLogBytes(*bytes, analyser.reader());
  return Result(read, analyser);
}

}  // namespace diagnose
