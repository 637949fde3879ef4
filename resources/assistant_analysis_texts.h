// The player's assistant's words for a crash analysis of the game's log, and its report.
#pragma once

#include <string>
#include <vector>

#include "diagnose/analysis.h"
#include "platform/platform.h"

namespace texts {

inline constexpr const wchar_t* kAssistantAnalyse = L"崩溃分析(&A)";
inline constexpr const wchar_t* kAssistantAnalysing = L"正在分析游戏日志……";
inline constexpr const wchar_t* kAssistantAnalysisDone =
    L"崩溃分析完毕：日志中发现 {count} 个问题，请按下面的建议处理。";
inline constexpr const wchar_t* kAssistantAnalysisNothing = L"崩溃分析完毕：日志中没有发现问题。";
inline constexpr const wchar_t* kAssistantAnalysisInPart =
    L"游戏日志只读取了一部分（{reason}），结果可能不完整。";
inline constexpr const wchar_t* kAssistantLogMissing =
    L"找不到游戏日志 {path}：请先启动一次游戏，让游戏写下日志，然后再进行崩溃分析。";
inline constexpr const wchar_t* kAssistantLogUnreadable = L"无法读取游戏日志 {path}：{reason}";
inline constexpr const wchar_t* kAssistantAnalysedLog = L"分析的日志：{path}";

// The result box's lines for the analysis of the log at log: the verdict, the machine's facts
// (GPU, system, engine, as analyse words them), each finding's advice, the crash line, the log
// read; when nothing was found, the general advice. A log that could not be opened is one
// sentence with its reason.
std::vector<std::wstring> AssistantAnalysisReport(const diagnose::AnalysisResult& result,
                                                  const platform::NativePath& log);

}  // namespace texts
