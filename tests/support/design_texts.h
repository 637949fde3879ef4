// Every text the tool's design quotes, written out here as literals in UTF-8, so that a slip in
// the text table fails a test instead of reaching players. The window's and the command line's
// tests compare what they actually show with this one table. The contact addresses are build
// settings and come from the generated contacts.h.
#pragma once

#include <string>

#include "contacts.h"

// The literals are kept whole and in reading order.
// clang-format off
namespace design {

// ---- the main window
inline const std::string kWindowTitle = "岚羽诊断工具";
inline const std::string kStartupNotice = "校验版本前请关闭溪石与游戏！";
inline const std::string kCaption = "Tips dialog";
inline const std::string kHint = "选择游戏安装目录\n校验需要10分钟左右请耐心等待.";
inline const std::string kVerifyButton = "版本校验";
inline const std::string kExportButton = "版本导出";
inline const std::string kComputeCrcButton = "计算CRC";
inline const std::string kVersionLabel = "v1.0.3";
inline const std::string kDirPickerMessage = "Testing directory picker";
inline const std::string kFilePickerMessage = "Open a file";
inline const std::string kFilePickerWildcard = "PNG files (*.*)|*.*";
inline const std::string kOutOfMemory = "\nError out of memory\n";

// ---- export, release identification, verification
inline const std::string kCatalogueNotCreated = "文件没有找到";
inline const std::string kWrongDirectory = "目录指定路径不正确,请指定含有Tavrin.exe的目录。";
inline const std::string kDataAbnormal = "数据校验完成，数据存在异常，请至官网下载数字版安装游戏。";
inline const std::string kNeedNewerTool = "请在网站下载新版本的诊断工具。";
inline const std::string kVerifying = "正在校验!";
inline const std::string kVersionCorrect = "版本正确!";
// The reports of the first problem end with the catalogue's relative path.
inline const std::string kMissingReport = "数据校验完成，数据存在异常，请至官网下载数字版安装游戏。 缺少文件! ";
inline const std::string kDifferingReport =
    "数据校验完成，数据存在异常，请至官网下载数字版安装游戏。 文件不一致! ";
inline const std::string kMissingWord = "缺少文件";
inline const std::string kDifferingWord = "文件不一致";

// ---- crash-log advice
inline const std::string kAdviceXp = "WindowsXP系统建议您升级Windows7 64位系统。";
inline const std::string kAdvice32Bit =
    "32位问题请尝试下载运行 " TAVRIN_GAME_DOWNLOAD_URL
    " 页面内的 32位系统内存优化工具，其执行后会自动重启计算机，然后再运行游戏。"
    "如问题依旧明显，则建议您升级64位系统。";
inline const std::string kAdvicePatch = "1.01补丁升级失败";
inline const std::string kAdviceGraphics =
    "请您首先切换独立显卡运行游戏，集成显卡无法启动游戏，同时请确认您的笔记本电脑连接着电源线"
    "（电源线供电）。因为部分笔记本会在电池供电模式下，自动降低显卡频率。独立显卡切换方法："
    TAVRIN_GRAPHICS_SWITCH_URL;
// "Preferred" and "decoders" are joined by a no-break space (U+00A0, UTF-8 C2 A0).
inline const std::string kAdviceVideo =
    "可能是在动画解码时出现了问题，请您安装最新版的暴风影音（安装之前，请先卸载老版本，"
    "以免部分老版文件残留），并可尝试以1080p以下的分辨率运行游戏。如问题依旧，您可以下载"
    TAVRIN_CODEC_TOOL_URL
    " 切换工具，选择Preferred\xC2\xA0"
    "decoders->Reset->Apply&Close然后再启动游戏。另附两个常用的解码软件下载地址："
    TAVRIN_DECODER1_URL " " TAVRIN_DECODER2_URL;
inline const std::string kAdviceFallback =
    "没有检测出问题，请使用本工具的版本校验功能，如果数据校验完成并且数据正常且发生崩溃，"
    "请把游戏安装目录/Tavrin_Data/output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL "。";

// A log that raises each of the five advices once, in this order.
inline const std::string kLogWithEveryMarker =
    "IsXP == True\n"
    "IsWin32 == True\n"
    "  at Lumacraft.Tavrin.TavMain.ReStart () [0x00000] in <filename unknown>:0\n"
    "Renderer: Intel(R) HD Graphics 4000\n"
    "Loading StreamingAssets/intro.wmv.bin\n"
    "Crash!!!\n";

}  // namespace design
// clang-format on
