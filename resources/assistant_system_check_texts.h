// The player's assistant's words for the system check (diagnose/system_check.h): each check's
// verdict, title, evidence and advice in Chinese, and the report its 系统检查 shows. The command
// line keeps its English words (system_check_texts.h).
#pragma once

#include <string>
#include <vector>

#include "diagnose/system_check.h"

namespace texts {

inline constexpr const wchar_t* kAssistantSystemCheck = L"系统检查(&S)";
// 系统检查 and 导出诊断包 on a folder that is not there.
inline constexpr const wchar_t* kAssistantGameFolderMissing =
    L"找不到游戏目录 {path}：请选择游戏的安装目录。";
inline constexpr const wchar_t* kAssistantSystemChecking = L"正在检查系统……";
inline constexpr const wchar_t* kAssistantSystemProblems =
    L"系统检查完毕：发现 {problems} 个问题、{warnings} 处需要注意，请按下面的建议处理。";
inline constexpr const wchar_t* kAssistantSystemWarnings =
    L"系统检查完毕：没有发现问题，有 {warnings} 处需要注意，请看下面的建议。";
inline constexpr const wchar_t* kAssistantSystemAllGood = L"系统检查完毕：没有发现问题。";
// A check's heading, its evidence indented below it, then its advice.
inline constexpr const wchar_t* kAssistantCheckHeading = L"【{verdict}】{title}";
inline constexpr const wchar_t* kAssistantCheckEvidence = L"    {name}：{value}";
inline constexpr const wchar_t* kAssistantCheckAdvice = L"    建议：{advice}";

// "正常", "注意", "问题", "未知".
const wchar_t* AssistantVerdictName(diagnose::Verdict verdict);
// "游戏所在磁盘的剩余空间", ...
const wchar_t* AssistantCheckTitle(diagnose::CheckId id);
// What the player should do about what the check found.
const wchar_t* AssistantCheckAdvice(diagnose::CheckFinding finding);
// An evidence's name in Chinese; the key itself for one without a name here.
std::wstring AssistantEvidenceName(const std::string& key);

// The result box's lines: the verdict over all checks, then for each check, after an empty line,
// its heading (verdict and title), its evidence (a list of records one record a line) with the
// system's reason where it gave one, and its advice.
std::vector<std::wstring> AssistantSystemCheckReport(
    const std::vector<diagnose::CheckResult>& results);

}  // namespace texts
