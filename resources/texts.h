// Every text the tool shows to people, in one place for the window and the command line. The
// window's texts are wide strings (UTF-16 on Windows); the command line's own are UTF-8, with
// {name} where a value goes (see Fill). The core never includes this file: it returns outcomes,
// and outcome_texts.h turns them into these words.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "contacts.h"

namespace texts {

// ---- main window ---------------------------------------------------------------
inline constexpr const wchar_t* kWindowTitle = L"岚羽诊断工具";
inline constexpr const wchar_t* kStartupNotice = L"校验版本前请关闭溪石与游戏！";
inline constexpr const wchar_t* kCaption = L"Tips dialog";
inline constexpr const wchar_t* kHint = L"选择游戏安装目录\n校验需要10分钟左右请耐心等待.";
inline constexpr const wchar_t* kVerifyButton = L"版本校验";
inline constexpr const wchar_t* kExportButton = L"版本导出";
inline constexpr const wchar_t* kComputeCrcButton = L"计算CRC";
inline constexpr const wchar_t* kVersionLabel = L"v1.0.3";
inline constexpr const wchar_t* kDirPickerMessage = L"Testing directory picker";
inline constexpr const wchar_t* kFilePickerMessage = L"Open a file";
inline constexpr const wchar_t* kFilePickerWildcard = L"PNG files (*.*)|*.*";
inline constexpr const char* kOutOfMemory = "\nError out of memory\n";

// ---- single-file checksum ---------------------------------------------------------
inline constexpr const wchar_t* kFileCrcResult = L"{path}\nCRC32: {crc}";  // crc: 8 hex digits
inline constexpr const wchar_t* kFileCannotOpen = L"无法打开文件: {path}";

// ---- catalogue export -------------------------------------------------------------
inline constexpr const wchar_t* kCatalogueNotCreated = L"文件没有找到";
inline constexpr const wchar_t* kCatalogueWriteFailed =
    L"目录文件写入失败（磁盘已满或无写入权限），原有的文件未被改动。";

// ---- release identification and verification -----------------------------------
inline constexpr const wchar_t* kWrongDirectory =
    L"目录指定路径不正确,请指定含有Tavrin.exe的目录。";
inline constexpr const wchar_t* kDataAbnormal =
    L"数据校验完成，数据存在异常，请至官网下载数字版安装游戏。";
inline constexpr const wchar_t* kNeedNewerTool = L"请在网站下载新版本的诊断工具。";
inline constexpr const wchar_t* kVerifying = L"正在校验!";
inline constexpr const wchar_t* kVersionCorrect = L"版本正确!";
inline constexpr const wchar_t* kEmptyCatalogue = L"版本目录文件中没有记录，无法校验。";
// Kinds of problem, as the reports and the command line name them.
inline constexpr const wchar_t* kMissingFile = L"缺少文件";
inline constexpr const wchar_t* kDifferingFile = L"文件不一致";
inline constexpr const wchar_t* kUnreadableFile = L"无法读取";
inline constexpr const wchar_t* kUnlistedFile = L"多余文件";
// The window's report of the first problem: kDataAbnormal, a space, the kind, "! ", the path.
inline constexpr const wchar_t* kProblemReport = L"{abnormal} {kind}! {path}";

// ---- crash-log diagnosis -------------------------------------------------------------
inline constexpr const wchar_t* kAdviceXp = L"WindowsXP系统建议您升级Windows7 64位系统。";
inline constexpr const wchar_t* kAdvice32Bit =
    L"32位问题请尝试下载运行 " TAVRIN_GAME_DOWNLOAD_URL
    L" 页面内的 32位系统内存优化工具，其执行后会自动重启计算机，然后再运行游戏。"
    L"如问题依旧明显，则建议您升级64位系统。";
inline constexpr const wchar_t* kAdvicePatch = L"1.01补丁升级失败";
inline constexpr const wchar_t* kAdviceGraphics =
    L"请您首先切换独立显卡运行游戏，集成显卡无法启动游戏，同时请确认您的笔记本电脑连接着电源线"
    L"（电源线供电）。因为部分笔记本会在电池供电模式下，自动降低显卡频率。独立显卡切换方法"
    L"：" TAVRIN_GRAPHICS_SWITCH_URL;
inline constexpr const wchar_t* kAdviceVideo =
    L"可能是在动画解码时出现了问题，请您安装最新版的暴风影音（安装之前，请先卸载老版本，"
    L"以免部分老版文件残留），并可尝试以1080p以下的分辨率运行游戏。如问题依旧，您可以下载"
    TAVRIN_CODEC_TOOL_URL
    L" 切换工具，选择Preferred\u00A0decoders->Reset->Apply&Close然后再启动游戏。"
    L"另附两个常用的解码软件下载地址：" TAVRIN_DECODER1_URL L" " TAVRIN_DECODER2_URL;
inline constexpr const wchar_t* kAdviceFallback =
    L"没有检测出问题，请使用本工具的版本校验功能，如果数据校验完成并且数据正常且发生崩溃，"
    L"请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。";

// ---- crash-log analysis: advice for the findings the classic rules do not know ----------------
inline constexpr const wchar_t* kAdviceOutOfMemory =
    L"游戏运行时内存不足。请关闭其他占用内存的程序（浏览器、直播或录屏软件等），"
    L"并降低游戏的画质与分辨率；请确认系统的虚拟内存（页面文件）由系统自动管理，"
    L"且所在磁盘有足够的剩余空间。32位系统请升级为64位系统。";
inline constexpr const wchar_t* kAdviceImpossibleAllocation =
    L"游戏一次申请了任何电脑都不可能有的内存（超过1TB，通常是程序算错了大小），这不是内存不足，"
    L"增加内存或虚拟内存都无济于事。请使用本工具的版本校验功能检查游戏文件，并移除第三方修改（MOD）"
    L"后再试；如问题依旧，请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。";
inline constexpr const wchar_t* kAdviceDeviceRemoved =
    L"显卡驱动停止了响应，显卡设备被系统移除或重置。请到显卡厂商官网下载安装最新的显卡驱动；"
    L"如果对显卡做过超频，请恢复默认频率；请检查显卡的温度与电源供电，并降低游戏画质后再试。";
inline constexpr const wchar_t* kAdviceMissingDataFolder =
    L"游戏没有从安装目录启动，找不到Tavrin_Data文件夹。请不要把Tavrin.exe单独复制或移动到其他位置，"
    L"请在游戏安装目录中直接运行Tavrin.exe，或重新创建指向安装目录中Tavrin.exe的快捷方式。";
inline constexpr const wchar_t* kAdviceMissingPlugin =
    L"游戏的插件（DLL文件）无法加载，可能是文件缺失、被杀毒软件隔离，或缺少系统运行库。"
    L"请使用本工具的版本校验功能检查游戏文件，把游戏目录加入杀毒软件的信任区，"
    L"并安装最新的Visual C++运行库与DirectX运行库。";
inline constexpr const wchar_t* kAdvicePluginFailedGameRan =
    L"有插件（DLL文件）加载失败，但游戏随后正常载入了场景，没有因此崩溃，通常可以忽略。"
    L"如果游戏的某项功能（如联机、语音、手柄）无法使用，请使用本工具的版本校验功能检查游戏文件，"
    L"并把游戏目录加入杀毒软件的信任区。";
inline constexpr const wchar_t* kAdviceMissingScript =
    L"游戏数据中有脚本引用丢失，游戏文件可能不完整或已损坏。请使用本工具的版本校验功能检查游戏文件"
    L"，"
    L"如有异常请重新下载安装游戏。";
inline constexpr const wchar_t* kAdviceExceptionStorm =
    L"游戏运行中反复出现程序错误，可能是游戏文件损坏、存档异常或装有不兼容的修改（MOD）。"
    L"请使用本工具的版本校验功能检查游戏文件，并移除第三方修改后再试；如问题依旧，"
    L"请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。";
inline constexpr const wchar_t* kAdviceCrash =
    L"游戏发生了崩溃，日志中没有找到明确的原因。请使用本工具的版本校验功能检查游戏文件，"
    L"并更新显卡驱动后再试；如问题依旧，请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。";

// The closing requests of the advice above to mail the log, as they stand at their ends. Support
// replies to a player who has mailed it already (analyse --for-player-reply): there the advice
// ends before the request, the sentence closed by kReplySentenceEnd instead.
inline constexpr const wchar_t* kSendLogEndings[] = {
    L"；如问题依旧，请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。",
    L"，如果数据校验完成并且数据正常且发生崩溃，请把游戏安装目录/Tavrin_Data/"
    L"output_log.txt发送至客服邮箱" TAVRIN_CUSTOMER_SERVICE_EMAIL L"。",
};
inline constexpr const wchar_t* kReplySentenceEnd = L"。";

// ---- command line -----------------------------------------------------------------------
// Problem lines of verify, one per problem; {kind} is one of the kinds above.
inline constexpr const char* kLineMissing = "{kind} {path}";
inline constexpr const char* kLineDiffering = "{kind} {path} {expected} {actual}";  // CRC-32s
inline constexpr const char* kLineUnreadable = "{kind} {path}: {reason}";
inline constexpr const char* kLineUnlisted = "{kind} {path}";
inline constexpr const char* kVerifySummary =
    "版本 {release}：校验 {files} 个文件，{bytes}，{seconds} 秒；"
    "缺少 {missing}，不一致 {differing}，无法读取 {unreadable}";
inline constexpr const char* kVerifySummaryUnlisted = "，多余 {unlisted}";
// verify --identify: a line per release catalogue scored, the closest release (several: a tie;
// kIdentifyExact when it matches in every file), then what was read; {releases} are joined by
// kIdentifyReleaseSeparator.
inline constexpr const char* kIdentifyRelease =
    "版本 {release}：{files} 个文件，一致 {matching}，不一致 {differing}，缺少 {missing}，"
    "无法读取 {unreadable}";
inline constexpr const char* kIdentifyClosest = "最接近的版本：{releases}";
inline constexpr const char* kIdentifyExact = "（完全一致）";
inline constexpr const char* kIdentifyTie = "（并列）";
inline constexpr const char* kIdentifyReleaseSeparator = "、";
inline constexpr const char* kIdentifyNoneClose = "没有与任何版本一致的文件";
inline constexpr const char* kIdentifySummary = "读取 {files} 个文件，{bytes}，{seconds} 秒";
// repair: one line per file found broken (the paths are catalogue keys; {source} where the good
// copy is), then the totals; kRepairNothing when verification found nothing to repair.
inline constexpr const char* kRepairLineRepaired = "已修复 {path}";
inline constexpr const char* kRepairLineWouldRepair = "可修复 {path} <- {source}";
inline constexpr const char* kRepairLineNoSource = "无可用副本 {path}";
inline constexpr const char* kRepairLineSourceDiffers = "副本不一致 {path} {expected} {actual}";
inline constexpr const char* kRepairLineFailed = "修复失败 {path}: {reason}";
// A dry run's file that has a good copy but could not be written (the plan's 无法修复 count).
inline constexpr const char* kRepairLineWouldFail = "无法修复 {path}: {reason}";
inline constexpr const char* kRepairSummary =
    "修复 {files} 个文件：已修复 {repaired}，无可用副本 {no_source}，副本不一致 {source_differs}，"
    "失败 {failed}";
inline constexpr const char* kRepairPlanSummary =
    "计划修复 {files} 个文件：可修复 {repaired}，无可用副本 {no_source}，副本不一致 "
    "{source_differs}，无法修复 {failed}（未写入任何文件）";
inline constexpr const char* kRepairNothing = "没有需要修复的文件 (nothing to repair)";
// Support lines of repair, on standard error: where the old files were kept, and a source that is
// no folder.
inline constexpr const char* kCliBackupKept = "tavrin-doctor-cli: old files kept in {folder}";
inline constexpr const char* kReasonSourceNotFolder = "not a folder to repair from";
// A repair pack that cannot be used as a whole, and the entries of one that are never taken
// (kRepairLineRefused, {name} as the pack holds it).
inline constexpr const char* kReasonNotAPack =
    "not a repair pack (a zip archive holding tavrin-doctor-pack.txt)";
inline constexpr const char* kReasonDamagedManifest =
    "damaged repair pack: tavrin-doctor-pack.txt is not a pack's manifest";
inline constexpr const char* kReasonPackOtherRelease =
    "repair pack made for release {pack}; this installation is release {release}";
inline constexpr const char* kRepairLineRefused = "已拒绝 {name}: {reason}";
inline constexpr const char* kReasonRefusedOutside = "its name could reach outside the game folder";
inline constexpr const char* kReasonRefusedNotInManifest = "not listed in the pack's manifest";
inline constexpr const char* kReasonRefusedDuplicate = "stored more than once in the pack";
inline constexpr const char* kReasonRefusedDiffersFromManifest =
    "its CRC-32 {crc} is not the manifest's {expected}";
inline constexpr const char* kReasonRefusedNotInCatalogue = "not a file of this release";
inline constexpr const char* kReasonRefusedDiffersFromCatalogue =
    "the manifest's CRC-32 {crc} is not the catalogue's {expected}";
inline constexpr const char* kReasonRefusedDiffersFromList =
    "the manifest's SHA-256 {sha256} is not the release's {expected}";
inline constexpr const char* kReasonRefusedNotInSha256List =
    "not in the release's SHA-256 list: nothing vouches for its bytes";
// A copy with the catalogue's CRC-32 but another SHA-256 than the release's list (after
// kRepairLineSourceDiffers's values).
inline constexpr const char* kRepairSha256Differs = " (SHA-256 {expected} {actual})";
// A pack refused as a whole where the release has no SHA-256 list, and the note on standard error
// when copies were checked by CRC-32 alone.
inline constexpr const char* kReasonPackWithoutSha256List =
    "no SHA-256 list of release {release} ({list}: {reason}): a repair pack is taken only when its "
    "files are the bytes the publisher's list names; --trust-pack takes it by CRC-32 alone";
inline constexpr const char* kCliCrc32Only =
    "tavrin-doctor-cli: release {release}: no SHA-256 list ({list}: {reason}); the copies were "
    "checked by CRC-32 alone, which does not tell a forged file from the release's";
// Why a file could not be repaired (after kRepairLineFailed's ":"); nothing was replaced.
inline constexpr const char* kReasonRepairLink =
    "{path} is a link; nothing is written through links";
inline constexpr const char* kReasonRepairNotAFolder = "{path} is not a folder";
inline constexpr const char* kReasonRepairNotAFile = "not a regular file";
inline constexpr const char* kReasonRepairSourceUnreadable =
    "good copy {path} unreadable ({reason})";
inline constexpr const char* kReasonRepairCannotCreateFolder =
    "cannot create folder {path} ({reason})";
inline constexpr const char* kReasonRepairBackupFailed =
    "old file not backed up to {path} ({reason}); not replaced";
inline constexpr const char* kReasonRepairWriteFailed =
    "new copy not written ({reason}); not replaced";
inline constexpr const char* kReasonRepairReadBack =
    "new copy did not read back as the catalogue has it ({reason}); not replaced";
inline constexpr const char* kReasonRepairInUse =
    "in use by a running program: close the game first, then run repair again";
inline constexpr const char* kReasonRepairReplaceFailed = "not replaced ({reason})";
inline constexpr const char* kReasonRepairNotInSha256List =
    "not in the release's SHA-256 list: no copy can be vouched for (the list does not match "
    "the catalogue)";
// pack: a line per file (catalogue keys), then export's summary on standard error; the reasons a
// pack was not written, after kCliError's subject.
inline constexpr const char* kPackLinePacked = "已打包 {path}";
inline constexpr const char* kPackLineNotPacked = "无法打包 {path}: {reason}";
inline constexpr const char* kReasonPackNotInCatalogue = "not a file of release {release}";
inline constexpr const char* kReasonPackNotAKey = "its name could reach outside the game folder";
inline constexpr const char* kReasonPackMissing = "missing in {good}";
inline constexpr const char* kReasonPackDiffers =
    "CRC-32 {actual} is not the catalogue's {expected}: not a good copy";
inline constexpr const char* kReasonPackDiffersSha256 =
    "SHA-256 {actual} is not the release's {expected} (its CRC-32 is the catalogue's): not a good "
    "copy";
inline constexpr const char* kReasonPackNotInSha256List =
    "not in the SHA-256 list of release {release}";
inline constexpr const char* kReasonNoPackSha256List =
    "no SHA-256 list of release {release} ({list}: {reason}); packs record each file's SHA-256";
inline constexpr const char* kReasonNotAReport =
    "not a report of 'tavrin-doctor-cli verify --json' (or 'repair --json')";
inline constexpr const char* kReasonReportWithoutRelease =
    "the report names no release: its installation could not be checked";
inline constexpr const char* kReasonReportTooLarge =
    "larger than 256 MiB, far beyond any real report; not read further";
inline constexpr const char* kReasonReportTooLongToken =
    "holds a text or number longer than 64 KiB, which no report does; not read further";
inline constexpr const char* kReasonReportTooDeep =
    "nested more than 64 levels deep, which no report is; not read further";
// A support bundle given for the report (pack --for BUNDLE.zip): what its verification.json lacks,
// and any other reason said of that entry (kReasonInBundle, {reason} one of the above).
inline constexpr const char* kReasonBundleWithoutReport =
    "a zip archive without verification.json: not a support bundle of 'tavrin-doctor-cli report'";
inline constexpr const char* kReasonBundleSeveralReports =
    "holds verification.json more than once, which no bundle does; not read";
inline constexpr const char* kReasonBundleReportTooLarge =
    "its verification.json is larger than 64 MiB (or inflates to more), far beyond any real "
    "report; not read further";
inline constexpr const char* kReasonInBundle = "its verification.json: {reason}";
inline constexpr const char* kReasonNothingToPack =
    "the report names no broken file; no pack written";
inline constexpr const char* kReasonGoodNotFolder = "not a folder to pack from";
inline constexpr const char* kReasonNoPackCatalogue =
    "no catalogue of release {release} ({reason})";
inline constexpr const char* kReasonFilesNotGood =
    "{count} of the files are not good copies; no pack written";
inline constexpr const char* kExportSummary = "{output}: {files} 个文件，{bytes}，{seconds} 秒";
// report: the bundle written, and how many personal details were left out of it.
inline constexpr const char* kReportSummary =
    "{output}: {files} 个文件，隐去 {redactions} 处个人信息";
inline constexpr const char* kExportSummarySkipped = "，跳过 {skipped} 个";
// The progress line: files, bytes, rate, time left when known, the current file.
inline constexpr const char* kProgressCounts = "{files} 个文件  {bytes}  {rate}/s";
inline constexpr const char* kProgressLeft = "  剩余 {seconds} 秒";
// crc --check: one line per listed file, as sha256sum -c prints them; then, on standard error,
// a warning for each kind of failure, singular and plural.
inline constexpr const char* kCheckOk = "{name}: OK";
inline constexpr const char* kCheckFailed = "{name}: FAILED";
inline constexpr const char* kCheckCannotRead = "{name}: FAILED open or read";
inline constexpr const char* kCheckWarnUnread[] = {
    "tavrin-doctor-cli: WARNING: {count} listed file could not be read",
    "tavrin-doctor-cli: WARNING: {count} listed files could not be read"};
inline constexpr const char* kCheckWarnMismatch[] = {
    "tavrin-doctor-cli: WARNING: {count} computed checksum did NOT match",
    "tavrin-doctor-cli: WARNING: {count} computed checksums did NOT match"};
inline constexpr const char* kCheckWarnBadLines[] = {
    "tavrin-doctor-cli: WARNING: {count} line is improperly formatted",
    "tavrin-doctor-cli: WARNING: {count} lines are improperly formatted"};
inline constexpr const char* kCheckNoEntries =
    "tavrin-doctor-cli: {list}: no properly formatted checksum lines found";
// With --warn, each line that is no checksum line, when it is met ({line}: its 1-based number).
inline constexpr const char* kCheckBadLine =
    "tavrin-doctor-cli: {list}: {line}: improperly formatted CRC-32 checksum line";
// With --ignore-missing, a list whose files were all missing or none of which matched.
inline constexpr const char* kCheckNoFileVerified =
    "tavrin-doctor-cli: {list}: no file was verified";
// crc --sfv and show --sfv: the comment line an SFV list begins with, and why a name was left out.
inline constexpr const char* kSfvHeader = "; tavrin-doctor-cli {version}";
inline constexpr const char* kReasonNotSfvName =
    "cannot be written in an SFV list (a control character, a backslash, a leading \";\" or "
    "white space at either end)";
// analyse: the log (when several are given), the facts in two lines, one line per finding, the
// crash line; {unknown} stands where the log did not say.
inline constexpr const char* kAnalyseLog = "== {log}";
inline constexpr const char* kAnalyseGpu = "显卡：{gpu}（{vendor}，{kind}）";
inline constexpr const char* kAnalyseSystem = "系统：{os}，{bits}，引擎 {engine}";
inline constexpr const char* kAnalyseFinding = "[{id}] {count} 行，首见第 {line} 行：{text}";
inline constexpr const char* kAnalyseCrash = "崩溃：第 {line} 行";
inline constexpr const char* kAnalyseUnknown = "未知";
inline constexpr const char* kAnalyseIntegrated = "集成显卡";
inline constexpr const char* kAnalyseDiscrete = "独立显卡";
inline constexpr const char* kAnalyseBits = "{bits} 位";
inline constexpr const char* kAnalyseVendorIntel = "Intel";
inline constexpr const char* kAnalyseVendorNvidia = "NVIDIA";
inline constexpr const char* kAnalyseVendorAmd = "AMD";
inline constexpr const char* kAnalyseVendorOther = "其他";
// analyse --summary: the number of logs, then rows of a label and a count of logs; a heading ends
// in "：" and the rows under it are indented. A log that did not say counts as kAnalyseUnknown.
inline constexpr const char* kSummaryHeading = "== 汇总：{logs} 个日志";
inline constexpr const char* kSummaryAnalysed = "已分析";
inline constexpr const char* kSummaryUnreadable = "无法读取";
inline constexpr const char* kSummaryReadInPart = "读取中断";
inline constexpr const char* kSummaryCrashes = "崩溃";
inline constexpr const char* kSummaryFindings = "发现：";
inline constexpr const char* kSummaryGpuVendors = "显卡厂商：";
inline constexpr const char* kSummaryIntegrated = "集成显卡";
inline constexpr const char* kSummaryEngines = "引擎版本：";
// Errors on standard error, named after the program.
inline constexpr const char* kCliError = "tavrin-doctor-cli: {subject}: {reason}";
inline constexpr const char* kCliFailure = "tavrin-doctor-cli: {reason}";
// Arguments the command line could not take: the parser's message (or kCliNotACommand, with
// kCliDidYouMean when a command is close), then kCliTryHelp on a line of its own.
inline constexpr const char* kCliUsageError = "tavrin-doctor-cli: {message}";
inline constexpr const char* kCliNotACommand = "'{word}' is not a tavrin-doctor-cli command";
inline constexpr const char* kCliDidYouMean = "; did you mean '{command}'?";
inline constexpr const char* kCliTryHelp = "Try 'tavrin-doctor-cli --help'.";
// The end of --help: what each exit status means, command by command.
inline constexpr const char* kCliExitStatuses =
    "Exit status:\n"
    "  0  success: each file checksummed (crc), every listed file matched (crc --check), the\n"
    "     catalogue printed (show), every file recorded (export), every entry matched (verify),\n"
    "     the closest release matched in every file (verify --identify), the installation\n"
    "     verifies after the repair or needed none (repair), the pack written (pack), the\n"
    "     mirror laid out (publish), the logs read (diagnose, analyse), no system check a\n"
    "     problem (check)\n"
    "  1  problems found: a listed file differed, was missing or unreadable, or the list held no\n"
    "     checksum line (crc --check; with --strict also a line that is none), a file missing,\n"
    "     differing or unreadable (verify), no release matched in every\n"
    "     file (verify --identify), files left out (export), problems left after the repair,\n"
    "     or problems to repair in a dry run (repair), no pack written because the report\n"
    "     names no broken file or a file has no good copy (pack), the good copy not good\n"
    "     (publish), a system check said problem (check)\n"
    "  2  the job could not be done: bad arguments, a file, list, catalogue or log that could\n"
    "     not be read, a catalogue not written, not a game directory or no catalogue for its\n"
    "     release (verify, repair, pack), no usable release catalogue (verify --identify),\n"
    "     no usable SHA-256 list (verify --sha256, pack), SOURCE neither a folder nor a usable\n"
    "     repair pack of the release, or a pack where the release has no SHA-256 list and it\n"
    "     is not trusted (repair), a report that is none or a pack not written (pack), the\n"
    "     good copy not verified or the mirror not written (publish), GAME_DIR missing or no\n"
    "     folder (check)";
inline constexpr const char* kCliSkipped = "tavrin-doctor-cli: skipped {path}: {reason}";
inline constexpr const char* kCliWriteFailed = "tavrin-doctor-cli: {output}: {message} ({reason})";
inline constexpr const char* kCliNotExported =
    "tavrin-doctor-cli: {game}: {reason}; {output} was not written";
inline constexpr const char* kStandardOutput = "standard output";
// What verify looked for when it found no catalogue to check against, and a marker it could not
// create; {release} is the release string, or kNoRelease.
inline constexpr const char* kCliCatalogueLookup =
    "tavrin-doctor-cli: release {release}: catalogue {path}: {reason}";
// After kCliCatalogueLookup when the catalogues' folder was searched for (not named): every folder
// looked in, in order, joined by kCliFolderSeparator.
inline constexpr const char* kCliCataloguesSearched = "; folders searched: {folders}";
inline constexpr const char* kCliFolderSeparator = ", ";
// verify --identify: a release catalogue that could not be used (kCliCatalogueLookup, then this),
// and why nothing could be scored (after kCliFailure's prefix, and as --json's "error").
inline constexpr const char* kCliCatalogueSkipped = "; skipped";
inline constexpr const char* kIdentifyNoCatalogue = "no usable release catalogue in {folder}";
inline constexpr const char* kIdentifyCannotList = "{path}: {reason}";
// The catalogue a verification, identification or repair checked against, on standard error.
inline constexpr const char* kCliCatalogueUsed =
    "tavrin-doctor-cli: release {release}: catalogue {path}";
// After it, when every file was also compared with the release's SHA-256 list (verify --sha256).
inline constexpr const char* kCliSha256ListUsed = ", SHA-256 list {path}";
// A catalogue of the current folder that the search passed over, and why: someone else could
// have put it there. The ids are those of --json's "catalogues_passed_over".
inline constexpr const char* kCliCataloguePassedOver =
    "tavrin-doctor-cli: {path}: passed over: {reason} (name its folder with --catalogues to use "
    "it)";
inline constexpr const char* kReasonOtherOwner = "owned by another user";
inline constexpr const char* kReasonWritableByOthers = "writable by others";
inline constexpr const char* kReasonFolderOtherOwner = "its folder is owned by another user";
inline constexpr const char* kReasonFolderWritableByOthers = "its folder is writable by others";
inline constexpr const char* kTrustIdOtherOwner = "other_owner";
inline constexpr const char* kTrustIdWritableByOthers = "writable_by_others";
inline constexpr const char* kTrustIdFolderOtherOwner = "folder_other_owner";
inline constexpr const char* kTrustIdFolderWritableByOthers = "folder_writable_by_others";
inline constexpr const char* kCliNoReleaseLookup =
    "tavrin-doctor-cli: release {release}: no catalogue looked for: {reason}";
inline constexpr const char* kCliMarkerNotWritten =
    "tavrin-doctor-cli: {marker}: not created ({reason}); release {release} taken from the main "
    "assembly";
inline constexpr const char* kNoRelease = "(empty marker)";
// Why there is no catalogue, as verify --json names it ("catalogue_problem") and in words.
inline constexpr const char* kProblemIdMissing = "missing";
inline constexpr const char* kProblemIdDirectory = "directory";
inline constexpr const char* kProblemIdUnreadable = "unreadable";
inline constexpr const char* kProblemIdDamaged = "damaged";
inline constexpr const char* kProblemIdEmptyRelease = "empty_release";
inline constexpr const char* kProblemIdNotAFileName = "not_a_file_name";
inline constexpr const char* kProblemIdEmpty = "empty";  // verify --identify: no record
inline constexpr const char* kReasonCatalogueMissing = "missing";
inline constexpr const char* kReasonCatalogueDirectory = "a directory, not a catalogue file";
inline constexpr const char* kReasonCatalogueUnreadable = "unreadable ({reason})";
inline constexpr const char* kReasonCatalogueDamaged =
    "damaged: the record at byte {offset} is not whole (a cut or corrupted file)";
inline constexpr const char* kReasonEmptyRelease = "the release is empty";
inline constexpr const char* kReasonNotAFileName = "the release is not a plain file name";
inline constexpr const char* kReasonCatalogueEmpty = "holds no record";
inline constexpr const char* kEmptyArgument = "must not be empty";
// Reasons the system does not give.
inline constexpr const char* kReasonBadName = "name is not valid UTF-8";
inline constexpr const char* kReasonCannotList = "cannot list directory ({reason})";
inline constexpr const char* kReasonOutOfMemory = "out of memory";
inline constexpr const char* kReasonUnknown = "unexpected failure";
inline constexpr const char* kReasonOutsideRoot = "name leads out of the root directory";
// Why a compressed log or an archive's log could not be read.
inline constexpr const char* kReasonTruncatedData = "compressed data ends early (a cut file)";
inline constexpr const char* kReasonDamagedData = "compressed data is damaged";
inline constexpr const char* kReasonDamagedArchive = "not a readable zip archive (cut or damaged)";
inline constexpr const char* kReasonEncryptedEntry = "encrypted in the archive; not read";
inline constexpr const char* kReasonUnsupportedMethod =
    "compressed by a method other than deflate; not read";
inline constexpr const char* kReasonArchiveNotSeekable =
    "a zip archive is read from a file, not from standard input or a pipe; name the file";
inline constexpr const char* kReasonNestedArchive = "a zip archive inside an archive; not read";
inline constexpr const char* kReasonNoLogInArchive =
    "no log in the archive (*.log, output_log.txt, or those with .gz)";
inline constexpr const char* kReasonNoLogInFolder =
    "no log below the folder (*.log, output_log.txt, those with .gz, *.zip)";
inline constexpr const char* kReasonInflationLimit =
    "decompresses to more than 200 times the compressed file's size (at least 64 MiB, at most "
    "4 GiB), more than any real log: read no further, as a zip bomb";
// A file of a mailed folder or archive that analyse did not read as a log.
inline constexpr const char* kCliPassedOver = "tavrin-doctor-cli: {name}: passed over: {reason}";
inline constexpr const char* kReasonNotAUnityLog =
    "not named as a log, and its first KiB is not a Unity player log's";
inline constexpr const char* kReasonHeadUnreadable =
    "not named as a log, and its first KiB could not be read ({reason})";
inline constexpr const char* kReasonNotARegularFile = "a pipe or device; never waited on";
inline constexpr const char* kReasonLinkToFolder = "a link to a folder; never followed";
inline constexpr const char* kReasonOverlappingEntry =
    "its data overlaps another entry's (a zip bomb's trick); not read";
// Units of sizes, smallest first.
inline constexpr const char* kByteUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};

// A text in UTF-8, for the command line and for tests.
std::string Utf8(std::wstring_view text);
// UTF-8 text as a wide string.
std::wstring Wide(std::string_view text);

// pattern with each {name} replaced by its value; a name without a value stays as it is.
using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;
std::string Fill(std::string_view pattern, Values values);
std::wstring Fill(std::wstring_view pattern,
                  std::initializer_list<std::pair<std::wstring_view, std::wstring_view>> values);

}  // namespace texts
