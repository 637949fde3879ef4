// The assistant's words for a repair from the publisher's server: its button, the bytes the plan
// would download, the question, the progress while it downloads, and why a file could not come.
#pragma once

#include <string>

#include "platform/platform.h"
#include "repair/repair.h"
#include "resources/assistant_texts.h"

namespace texts {

inline constexpr const wchar_t* kAssistantRepairFromServer = L"从官方服务器修复(&D)";
inline constexpr const wchar_t* kAssistantRepairFromServerTip =
    L"只下载有问题的文件；需要发行商为游戏的版本提供下载地址。";
inline constexpr const wchar_t* kAssistantDownloadPlan =
    L"需要从官方服务器下载 {bytes}（{files} 个文件）。";
inline constexpr const wchar_t* kAssistantConfirmDownload =
    L"将从官方服务器下载 {bytes}，修复 {count} 个文件，原文件会先备份。修复前请关闭游戏。"
    L"是否继续？";
inline constexpr const wchar_t* kAssistantDownloading =
    L"正在从官方服务器下载并修复，请勿关闭窗口……";
// While it downloads: the files dealt with, the bytes that came, the rate, the time left.
inline constexpr const wchar_t* kAssistantDownloadProgress =
    L"已下载 {files}/{total} 个文件，{bytes}/{total_bytes}（{percent}%）";
// A transfer cut off left its part beside the file: the next repair continues it.
inline constexpr const wchar_t* kAssistantDownloadKept =
    L"有文件没有下载完，已下载的部分已保留，下次修复会从中断处继续。";
// A file the server's copy of could not be used, and why (the file line's reason).
inline constexpr const wchar_t* kAssistantServerHasNoFile = L"官方服务器上没有此文件";
inline constexpr const wchar_t* kAssistantServerFileDiffers =
    L"官方服务器上的此文件与官方校验值不符，没有使用";
inline constexpr const wchar_t* kAssistantNoNetwork = L"无法连接官方服务器，请检查网络连接";
inline constexpr const wchar_t* kAssistantCertificateRefused =
    L"官方服务器的证书未通过验证，为安全起见没有下载";
inline constexpr const wchar_t* kAssistantServerRefused = L"官方服务器拒绝提供此文件";
inline constexpr const wchar_t* kAssistantServerFailing = L"官方服务器暂时无法使用，请稍后再试";
inline constexpr const wchar_t* kAssistantCannotDownload = L"这个版本的程序无法下载文件";
inline constexpr const wchar_t* kAssistantDownloadFailed = L"从官方服务器下载此文件失败";

// Why a download failed, for the player: one reason for each cause they can act on.
const wchar_t* DownloadFailureText(platform::ErrorCode code);

// The plan's line of what the repair would download.
std::wstring AssistantDownloadPlanLine(const repair::RepairResult& plan);
// The question before a repair from the server: the bytes to download and the files repaired.
std::wstring AssistantDownloadQuestion(const repair::RepairResult& plan);
// The progress line while the repair downloads (the rate and the time left once known).
std::wstring AssistantDownloadProgressText(const AssistantProgress& progress);
// Whether a transfer cut off left what it had downloaded for the next repair to continue.
bool DownloadKeptForNextTime(const repair::RepairResult& result);

}  // namespace texts
