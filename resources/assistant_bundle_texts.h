// The player's assistant's words for 导出诊断包: the support bundle written to a folder the player
// sees, its progress, and what it says once the bundle is there (or why it is not).
#pragma once

#include <string>
#include <vector>

#include "bundle/bundle_placement.h"
#include "bundle/support_report.h"
#include "resources/assistant_texts.h"

namespace texts {

inline constexpr const wchar_t* kAssistantExportBundle = L"导出诊断包(&E)";
inline constexpr const wchar_t* kAssistantBundleStarting = L"正在准备导出诊断包……";
inline constexpr const wchar_t* kAssistantBundleVerifying =
    L"导出诊断包，第一步，校验游戏文件：已检查 {files}/{total} 个文件，{bytes}/{total_bytes}"
    L"（{percent}%）";
inline constexpr const wchar_t* kAssistantBundleIdentifying =
    L"导出诊断包，第二步，识别最接近的版本：已比对 {files}/{total} 个文件，{bytes}/{total_bytes}"
    L"（{percent}%）";
inline constexpr const wchar_t* kAssistantBundleChecking = L"导出诊断包：正在检查系统……";
inline constexpr const wchar_t* kAssistantBundleReadingLogs = L"导出诊断包：正在读取游戏日志……";
inline constexpr const wchar_t* kAssistantBundleWriting = L"导出诊断包：正在写入文件……";
inline constexpr const wchar_t* kAssistantBundleWritten =
    L"诊断包已保存为 {path}，请把这个文件发给客服。";
inline constexpr const wchar_t* kAssistantBundleContents =
    L"诊断包中有 {files} 个文件：校验、系统检查和崩溃分析的结果，以及找到的游戏日志；其中 "
    L"{redactions} 处个人信息（用户名、电脑名、IP 和邮箱地址）已替换。";
inline constexpr const wchar_t* kAssistantBundleLogInPart =
    L"{name} 没有读完（{reason}），诊断包中只有读到的部分。";
inline constexpr const wchar_t* kAssistantBundleFailed = L"无法保存诊断包 {path}：{reason}";
inline constexpr const wchar_t* kAssistantBundleNoFolder =
    L"无法保存诊断包：桌面、下载文件夹和用户文件夹都不存在。";
inline constexpr const wchar_t* kAssistantBundleCancelled = L"已取消导出诊断包，没有保存任何文件。";
inline constexpr const wchar_t* kAssistantBundleFolderNotOpened =
    L"无法打开诊断包所在的文件夹 {folder}，请自己打开它。";

// Where the bundle's work is, for the progress line.
enum class BundleStep { kVerifying, kIdentifying, kChecking, kReadingLogs, kWriting };
struct AssistantBundleProgress {
  BundleStep step = BundleStep::kVerifying;
  AssistantProgress files;  // the verification's and identification's files and bytes
};
std::wstring AssistantBundleProgressText(const AssistantBundleProgress& progress);

// The result box's lines for a bundle written or not: where it is and what it holds (each log
// read only in part said after), or why it could not be written, in one sentence.
std::vector<std::wstring> AssistantBundleReport(const bundle::PlacedBundle& placed);

}  // namespace texts
