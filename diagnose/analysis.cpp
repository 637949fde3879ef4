// The crash-log analysis: its rules applied to each line the reader hands on, and their verdicts.
#include "diagnose/analysis.h"

#include <memory>

namespace diagnose {
namespace {

// The markers the rules look for, the video files' and the crash handler's.
const MarkerSearch& AnalysisSearch() {
  static const MarkerSearch search = [] {
    Signs signs;
    for (const AnalysisRule& rule : kAnalysisRules) {
      if (rule.sign != Sign::kNone) signs.set(Bit(rule.sign));
    }
    signs.set(Bit(Sign::kVideo));
    signs.set(Bit(Sign::kCrash));
    return MarkerSearch(signs);
  }();
  return search;
}

AnalysisResult Result(const LogRead& read, const LogAnalyser& analyser) {
  return AnalysisResult{read, analyser.Result()};
}

}  // namespace

LogAnalyser::LogAnalyser()
    : m_reader(LogText::kDecoded, AnalysisSearch(), SystemFactReader::kFactBytes, *this) {}

void LogAnalyser::OnLine(const LogLine& line) {
  m_facts.ReadLine(line.head, line.number);
  if (line.signs.none()) return;
  if (line.signs[Bit(Sign::kCrash)] && !m_crashLine) m_crashLine = line.number;
  for (std::size_t r = 0; r < kAnalysisRules.size(); ++r) {
    const AnalysisRule& rule = kAnalysisRules[r];
    const bool holds = rule.sign != Sign::kNone && line.signs[Bit(rule.sign)];
    const bool raised =
        rule.when == When::kAfterRecentVideo ? holds && line.recent_video.any() : holds;
    if (!raised) continue;
    if (m_rules[r].count++ == 0) m_rules[r].first_line = line.number;
  }
}

Analysis LogAnalyser::Result() const {
  Analysis analysis;
  analysis.lines = m_reader.lines();
  analysis.bytes = m_reader.bytes();
  analysis.encoding = m_reader.encoding();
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
  std::unique_ptr<ByteSource> bytes = OpenLogSource(source, &result.error);
  if (!bytes) return result;
  LogAnalyser analyser;
  const LogRead read = ReadLogBytes(*bytes, analyser.reader());
  return Result(read, analyser);
}

}  // namespace diagnose
