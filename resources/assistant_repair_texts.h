// The assistant's words for a repair: the plan of a dry run, the question before the repair, and
// the report after it (each file, the backup folder, the final check).
#pragma once

#include <string>
#include <vector>

#include "repair/repair.h"
#include "resources/assistant_texts.h"

namespace texts {

inline constexpr const wchar_t* kAssistantRepairFromPack = L"用修复包修复(&P)…";
inline constexpr const wchar_t* kAssistantRepairFromFolder = L"用文件夹修复(&F)…";
inline constexpr const wchar_t* kAssistantChoosePack = L"选择修复包（.zip）";
inline constexpr const wchar_t* kAssistantPackWildcard = L"修复包 (*.zip)|*.zip|所有文件|*";
inline constexpr const wchar_t* kAssistantChooseGoodFolder = L"选择完好的游戏目录（修复来源）";
inline constexpr const wchar_t* kAssistantPlanning = L"正在制定修复计划……";
inline constexpr const wchar_t* kAssistantRepairing = L"正在修复，请勿关闭窗口……";
inline constexpr const wchar_t* kAssistantConfirmCaption = L"确认修复";
inline constexpr const wchar_t* kAssistantConfirm =
    L"将用 {source} 修复 {count} 个文件，原文件会先备份。修复前请关闭游戏。是否继续？";
inline constexpr const wchar_t* kAssistantNotRepaired = L"未修复：没有改动任何文件。";

inline constexpr const wchar_t* kAssistantPlanHead =
    L"修复计划：{good} 个文件可以修复，{bad} 个文件无法修复。";
inline constexpr const wchar_t* kAssistantNothingToRepair = L"游戏文件完好，无需修复。";
inline constexpr const wchar_t* kAssistantRepairDone = L"修复完成：已修复 {repaired} 个文件。";
inline constexpr const wchar_t* kAssistantRepairPartly =
    L"修复未完成：已修复 {repaired} 个文件，{bad} 个文件无法修复。";
inline constexpr const wchar_t* kAssistantBackupFolder = L"原文件已备份到：{folder}";
inline constexpr const wchar_t* kAssistantAfterGood = L"再次检查：全部文件完好，游戏可以正常运行。";
inline constexpr const wchar_t* kAssistantAfterBad = L"再次检查：仍有 {count} 个问题。";
inline constexpr const wchar_t* kAssistantRepairRefused = L"无法修复：{reason}";

// While the repair writes: the files dealt with and the bytes written, as the check's line.
inline constexpr const wchar_t* kAssistantRepairProgress =
    L"已修复 {files}/{total} 个文件，{bytes}/{total_bytes}（{percent}%）";
// A close asked for while a repair runs: the window waits for it.
inline constexpr const wchar_t* kAssistantCloseAfterRepair =
    L"修复不能中途停止，修复结束后窗口会自动关闭。";
inline constexpr const wchar_t* kAssistantOpenBackup = L"打开备份文件夹(&O)";
// No file manager took the folder: the player can still find it by its name.
inline constexpr const wchar_t* kAssistantCannotOpenBackup =
    L"无法打开备份文件夹，请手动打开：{folder}";
// A drop that starts nothing.
inline constexpr const wchar_t* kAssistantDropOneFile = L"一次只能拖入一个修复包（.zip 文件）。";
inline constexpr const wchar_t* kAssistantDropNotAPack =
    L"拖入的不是修复包，请拖入 .zip 格式的修复包。";
// An entry of the pack that is never used, and why.
inline constexpr const wchar_t* kAssistantEntryRefused = L"修复包中的 {name} 未被使用：{reason}";

inline constexpr const wchar_t* kAssistantFileRepaired = L"已修复：{path}";
inline constexpr const wchar_t* kAssistantFileWouldRepair = L"可以修复：{path}";
inline constexpr const wchar_t* kAssistantFileNotRepaired = L"无法修复（{reason}）：{path}";
inline constexpr const wchar_t* kAssistantNoSource = L"修复来源中没有此文件";
// After "无法替换原文件" when the system refused the change.
inline constexpr const wchar_t* kAssistantReadOnlyFile = L"：文件为只读或没有修改权限";
inline constexpr const wchar_t* kAssistantSourceDiffers = L"修复来源中的此文件也不正确";

// The result box's lines for a dry run's plan, or for a repair that ran; server: the source was
// the publisher's server (the plan tells the bytes to download, failures are worded as downloads).
std::vector<std::wstring> AssistantRepairPlan(const repair::RepairResult& plan, bool server);
std::vector<std::wstring> AssistantRepairReport(const repair::RepairResult& result, bool server);

// The question before the repair, naming the source and the files it would repair.
std::wstring AssistantRepairQuestion(const repair::RepairResult& plan,
                                     const platform::NativePath& source);

// The progress line while the repair writes (kAssistantRepairProgress and the time left).
std::wstring AssistantRepairProgressText(const AssistantProgress& progress);

// The sentence when the backup folder could not be opened, naming it.
std::wstring AssistantCannotOpenBackup(const std::wstring& folder);

// How many files of the plan a good copy was found for (kWouldRepair).
std::size_t RepairableFiles(const repair::RepairResult& plan);

}  // namespace texts
