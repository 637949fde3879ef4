// The assistant's report of a crash analysis, from the core's outcome, in the player's words.
#include "resources/assistant_analysis_texts.h"

#include <cerrno>

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

namespace {

std::wstring PathShown(const platform::NativePath& path) {
  return Wide(platform::ToUserPath(path));
}

// A log that is not there is the usual case before the first start: it says what to do.
std::wstring NotOpened(const diagnose::AnalysisResult& result, const platform::NativePath& log) {
  if (result.error.code() == ENOENT) {
    return Fill(kAssistantLogMissing, {{L"path", PathShown(log)}});
  }
  return Fill(kAssistantLogUnreadable,
              {{L"path", PathShown(log)}, {L"reason", Wide(Reason(result.error))}});
}

}  // namespace

std::vector<std::wstring> AssistantAnalysisReport(const diagnose::AnalysisResult& result,
                                                  const platform::NativePath& log) {
  if (!result.opened) return {NotOpened(result, log)};
  const diagnose::Analysis& analysis = result.analysis;
  std::vector<std::wstring> lines;
  if (analysis.findings.empty()) {
    lines.emplace_back(kAssistantAnalysisNothing);
  } else {
    lines.push_back(
        Fill(kAssistantAnalysisDone, {{L"count", std::to_wstring(analysis.findings.size())}}));
  }
  if (result.read_error) {
    lines.push_back(Fill(kAssistantAnalysisInPart, {{L"reason", Wide(Reason(result.error))}}));
  }
  lines.push_back(Wide(AnalyseGpuLine(analysis.system)));
  lines.push_back(Wide(AnalyseSystemLine(analysis.system)));
  for (const diagnose::FindingReport& finding : analysis.findings) {
    lines.emplace_back(FindingText(finding.rule->finding));
  }
  // As analyse: a log read only in part gets no general advice, the rest may hold the cause.
  if (analysis.findings.empty() && !result.read_error) lines.emplace_back(kAdviceFallback);
  if (analysis.crash_line) lines.push_back(Wide(AnalyseCrashLine(*analysis.crash_line)));
  lines.push_back(Fill(kAssistantAnalysedLog, {{L"path", PathShown(log)}}));
  return lines;
}

}  // namespace texts
