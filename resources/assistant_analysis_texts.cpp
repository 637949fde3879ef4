// The assistant's report of a crash analysis of the game's logs, from the core's outcome, in the
// player's words.
#include "resources/assistant_analysis_texts.h"

#include <cerrno>

#include "platform/path_text.h"
#include "resources/diagnose_texts.h"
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

// What follows a log's verdict: a note when it was read only in part, the machine's facts, each
// finding's advice, the general advice (when asked for and nothing was found), the crash line,
// the log read.
void AddLogLines(const diagnose::AnalysisResult& result, const platform::NativePath& log,
                 bool general_advice, std::vector<std::wstring>* lines) {
  const diagnose::Analysis& analysis = result.analysis;
  if (result.read_error) {
    lines->push_back(Fill(kAssistantAnalysisInPart, {{L"reason", Wide(Reason(result.error))}}));
  }
  lines->push_back(Wide(AnalyseGpuLine(analysis.system)));
  lines->push_back(Wide(AnalyseSystemLine(analysis.system)));
  for (const diagnose::FindingReport& finding : analysis.findings) {
    lines->emplace_back(FindingText(finding.rule->finding));
  }
  // As analyse: a log read only in part gets no general advice, the rest may hold the cause.
  if (general_advice && analysis.findings.empty() && !result.read_error) {
    lines->emplace_back(kAdviceFallback);
  }
  if (analysis.crash_line) lines->push_back(Wide(AnalyseCrashLine(*analysis.crash_line)));
  lines->push_back(Fill(kAssistantAnalysedLog, {{L"path", PathShown(log)}}));
}

const wchar_t* LogName(diagnose::GameLogKind kind) {
  switch (kind) {
    case diagnose::GameLogKind::kOutputLog:
      return kAssistantOutputLogName;
    case diagnose::GameLogKind::kPlayerLog:
      return kAssistantPlayerLogName;
    case diagnose::GameLogKind::kPreviousPlayerLog:
      return kAssistantPreviousPlayerLogName;
  }
  return kAssistantOutputLogName;
}

// Why the engine's logs were not looked for; empty when they were, or when the game has no
// app.info (older releases have none, and there is nothing the player could do).
std::wstring EngineLogsNote(const diagnose::GameLogs& looked) {
  const std::wstring path = PathShown(looked.app_info);
  switch (looked.engine_logs) {
    case diagnose::AppInfoOutcome::kNamed:
    case diagnose::AppInfoOutcome::kMissing:
      return {};
    case diagnose::AppInfoOutcome::kUnreadable:
      return Fill(kAssistantAppInfoUnreadable,
                  {{L"path", path}, {L"reason", Wide(Reason(looked.app_info_error))}});
    case diagnose::AppInfoOutcome::kTooLarge:
      return Fill(kAssistantAppInfoTooLarge, {{L"path", path}});
    case diagnose::AppInfoOutcome::kNameMissing:
      return Fill(kAssistantAppInfoNameMissing, {{L"path", path}});
    case diagnose::AppInfoOutcome::kNameRefused:
      return Fill(kAssistantAppInfoNameRefused, {{L"path", path}});
    case diagnose::AppInfoOutcome::kNoUserFolder:
      return kAssistantNoUserFolder;
  }
  return {};
}

// No log anywhere: where they were looked for, and to start the game first.
std::wstring NoneFound(const diagnose::GameLogs& looked) {
  const std::wstring output_log = PathShown(looked.logs.front().path);
  if (looked.engine_logs != diagnose::AppInfoOutcome::kNamed) {
    return Fill(kAssistantLogMissing, {{L"path", output_log}});
  }
  return Fill(kAssistantLogsMissing,
              {{L"path", output_log}, {L"folder", PathShown(looked.engine_folder)}});
}

// One log among several: its heading, then its lines.
void AddLogSection(const diagnose::AnalysedGameLog& analysed, std::vector<std::wstring>* lines) {
  lines->emplace_back();
  const diagnose::AnalysisResult& result = analysed.result;
  if (!result.opened) {
    lines->push_back(NotOpened(result, analysed.log.path));
    return;
  }
  const std::wstring name = LogName(analysed.log.kind);
  const std::size_t found = result.analysis.findings.size();
  lines->push_back(found == 0 ? Fill(kAssistantLogClean, {{L"log", name}})
                              : Fill(kAssistantLogFindings,
                                     {{L"log", name}, {L"count", std::to_wstring(found)}}));
  AddLogLines(result, analysed.log.path, false, lines);
}

std::vector<std::wstring> SeveralLogsReport(const std::vector<diagnose::AnalysedGameLog>& logs) {
  std::size_t found = 0;
  bool general_advice = false;
  for (const diagnose::AnalysedGameLog& analysed : logs) {
    found += analysed.result.analysis.findings.size();
    general_advice = general_advice || (analysed.result.opened && !analysed.result.read_error);
  }
  const std::wstring count = std::to_wstring(logs.size());
  std::vector<std::wstring> lines;
  lines.push_back(found == 0 ? Fill(kAssistantLogsNothing, {{L"logs", count}})
                             : Fill(kAssistantLogsDone,
                                    {{L"logs", count}, {L"count", std::to_wstring(found)}}));
  for (const diagnose::AnalysedGameLog& analysed : logs) AddLogSection(analysed, &lines);
  if (found == 0 && general_advice) {
    lines.emplace_back();
    lines.emplace_back(kAdviceFallback);
  }
  return lines;
}

}  // namespace

std::vector<std::wstring> AssistantAnalysisReport(const diagnose::AnalysisResult& result,
                                                  const platform::NativePath& log) {
  if (!result.opened) return {NotOpened(result, log)};
  std::vector<std::wstring> lines;
  if (result.analysis.findings.empty()) {
    lines.emplace_back(kAssistantAnalysisNothing);
  } else {
    lines.push_back(Fill(kAssistantAnalysisDone,
                         {{L"count", std::to_wstring(result.analysis.findings.size())}}));
  }
  AddLogLines(result, log, true, &lines);
  return lines;
}

std::vector<std::wstring> AssistantLogsReport(const diagnose::GameLogs& looked,
                                              const std::vector<diagnose::AnalysedGameLog>& logs) {
  std::vector<std::wstring> lines;
  if (logs.empty()) {
    lines.push_back(NoneFound(looked));
  } else if (logs.size() == 1) {
    lines = AssistantAnalysisReport(logs.front().result, logs.front().log.path);
  } else {
    lines = SeveralLogsReport(logs);
  }
  const std::wstring note = EngineLogsNote(looked);
  if (!note.empty()) lines.push_back(note);
  return lines;
}

}  // namespace texts
