// The player's assistant's words (Chinese throughout), and the report of a check as it shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/identify.h"
#include "verify/installation.h"

namespace texts {

// ---- the assistant's window ---------------------------------------------------------------
inline constexpr const wchar_t* kAssistantTitle = L"岚羽诊断助手";
inline constexpr const wchar_t* kAssistantGameFolder = L"游戏目录(&G)：";
inline constexpr const wchar_t* kAssistantChooseFolder =
    L"选择游戏安装目录（含有Tavrin.exe的目录）";
inline constexpr const wchar_t* kAssistantBrowse = L"浏览(&B)…";
inline constexpr const wchar_t* kAssistantCheck = L"检查(&C)";
inline constexpr const wchar_t* kAssistantCancel = L"取消(&X)";
inline constexpr const wchar_t* kAssistantResult = L"结果(&R)：";
inline constexpr const wchar_t* kAssistantIdle = L"选择游戏目录，然后点击“检查”。请先关闭游戏。";
inline constexpr const wchar_t* kAssistantNoFolder = L"请先选择游戏目录。";
inline constexpr const wchar_t* kAssistantStarting = L"正在准备检查……";
inline constexpr const wchar_t* kAssistantCancelling = L"正在取消……";
// The command line's option for shortcuts: --game DIR.
inline constexpr const wchar_t* kAssistantGameOption = L"要检查的游戏目录";

// ---- the report of a check ----------------------------------------------------------------
inline constexpr const wchar_t* kAssistantAllGood =
    L"检查完毕：全部 {files} 个文件完好，游戏可以正常运行。";
inline constexpr const wchar_t* kAssistantProblemsFound =
    L"检查完毕：{files} 个文件中发现 {count} 个问题，请修复后再运行游戏。";
inline constexpr const wchar_t* kAssistantCancelled =
    L"检查已取消：已检查 {files} 个文件，发现 {count} 个问题，结果不完整。";
inline constexpr const wchar_t* kAssistantRefused = L"无法检查：{reason}";
inline constexpr const wchar_t* kAssistantProblemLine = L"{kind}：{path}";
inline constexpr const wchar_t* kAssistantUnreadableLine = L"{kind}：{path}（{reason}）";
inline constexpr const wchar_t* kAssistantRelease = L"游戏版本：{release}";
inline constexpr const wchar_t* kAssistantCatalogue = L"使用的目录文件：{path}";
// Why there is no catalogue for the release, after kNeedNewerTool.
inline constexpr const wchar_t* kAssistantNoCatalogueFor =
    L"{advice}（版本 {release} 的目录文件{reason}：{path}）";
inline constexpr const wchar_t* kAssistantNoCatalogueSearched =
    L"{advice}（{reason}；已查找：{folders}）";
inline constexpr const wchar_t* kAssistantCatalogueMissing = L"不存在";
inline constexpr const wchar_t* kAssistantCatalogueDirectory = L"是一个文件夹";
inline constexpr const wchar_t* kAssistantCatalogueDamaged = L"已损坏";
inline constexpr const wchar_t* kAssistantCatalogueUnreadable = L"无法读取";
inline constexpr const wchar_t* kAssistantEmptyRelease = L"游戏的版本标记是空的";
inline constexpr const wchar_t* kAssistantNotAFileName = L"游戏的版本标记不是有效的版本名";

// ---- the closest release, when the check leaves the release in doubt -----------------------
inline constexpr const wchar_t* kAssistantClosest =
    L"这些文件最接近版本 {release}（{matching}/{files} 个文件一致）。";
inline constexpr const wchar_t* kAssistantClosestTie =
    L"这些文件同样接近版本 {releases}（各有 {matching} 个文件一致）。";
inline constexpr const wchar_t* kAssistantExactRelease =
    L"这些文件与版本 {release} 完全一致（{files} 个文件）。";
inline constexpr const wchar_t* kAssistantNoReleaseClose =
    L"这些文件与已知的任何版本都对不上，建议重新安装游戏。";
// The files are a whole other release: the marker (written by this tool) is what is wrong.
inline constexpr const wchar_t* kAssistantMarkerWrong =
    L"游戏似乎是版本 {release}，而不是版本标记所写的 {marker}：请删除版本标记文件 {path} "
    L"后再检查一次，助手会按游戏文件重新识别版本。";
// The files are mostly another release: an update cut short, or files of two releases mixed.
inline constexpr const wchar_t* kAssistantMarkerDiffers =
    L"游戏似乎不是版本标记所写的 {marker}，而更接近版本 {release}：可能更新没有完成，"
    L"或混入了其他版本的文件。请重新运行游戏的更新程序，或用版本 {marker} 的完整文件修复。";
inline constexpr const wchar_t* kAssistantIdentifyCancelled = L"已取消识别最接近的版本。";

// ---- progress ------------------------------------------------------------------------------
inline constexpr const wchar_t* kAssistantProgress =
    L"已检查 {files}/{total} 个文件，{bytes}/{total_bytes}（{percent}%）";
// The second phase: the same files compared with every release's catalogue.
inline constexpr const wchar_t* kAssistantIdentifyProgress =
    L"第二步，识别最接近的版本：已比对 {files}/{total} 个文件，{bytes}/{total_bytes}（{percent}%）";
// A download's rate, before the time left.
inline constexpr const wchar_t* kAssistantRate = L"，{rate}/秒";
inline constexpr const wchar_t* kAssistantTimeLeft = L"，约剩 {time}";
inline constexpr const wchar_t* kAssistantMinutes = L"{minutes} 分 {seconds} 秒";
inline constexpr const wchar_t* kAssistantSeconds = L"{seconds} 秒";

// How a check ended, as the assistant tells it.
enum class CheckEnd { kFinished, kCancelled };

// The result box's lines: the verdict, what the identification found (when there is one), every
// problem with its path, then the release and the catalogue used; a refusal is one sentence with
// its reason, then what the identification found.
std::vector<std::wstring> AssistantReport(const verify::Verification& verification, CheckEnd end,
                                          const verify::Identification* identification = nullptr);

// What an identification found, against the release the verification used: the closest release
// and how many files match, and when it is another than the marker's, what that means and what to
// do. Nothing when there was nothing to compare with.
std::vector<std::wstring> AssistantIdentificationLines(
    const verify::Verification& verification, const verify::Identification& identification);

// One problem's line: its kind and path (and why, for a file that could not be read).
std::wstring AssistantProblemLine(const verify::Problem& problem);

// Why the check was refused, in one sentence; empty for a verification that checked.
std::wstring AssistantRefusal(const verify::Verification& verification);

// The progress line; totals of 0 are unknown and left out, as is the time left (seconds < 0).
struct AssistantProgress {
  std::uint64_t files = 0;
  std::uint64_t total_files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total_bytes = 0;
  double seconds_left = -1;
  double bytes_per_second = -1;  // a download's rate; -1: none shown (the check, the copies)
  bool identifying = false;      // the second phase: the closest release being identified
};
std::wstring AssistantProgressText(const AssistantProgress& progress);
// The same line in another pattern with the same values ({files}, {total}, {bytes},
// {total_bytes}, {percent}), such as the repair's.
std::wstring AssistantProgressText(const AssistantProgress& progress, const wchar_t* pattern);

// A release string (each byte one character) as the assistant shows it.
std::wstring ReleaseText(const std::string& release);

}  // namespace texts
