// The words for a repair from a server: why an address or the list of mirrors is refused, why a
// download failed, and what a run downloads or would download.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "repair/repair.h"

namespace texts {

inline constexpr const char* kReasonUrlPlainHttp =
    "http:// is refused: the files would travel where anyone on the way could change them; use "
    "the https:// address";
inline constexpr const char* kReasonUrlOtherScheme =
    "not an address to repair from: only https:// addresses are taken";
inline constexpr const char* kReasonUrlNoHost = "no host (https://HOST[:PORT]/PATH) in the address";
inline constexpr const char* kReasonUrlCredentials =
    "a user name or password in the address is refused: it would travel and be shown in the clear";
inline constexpr const char* kReasonUrlQuery =
    "\"?\" or \"#\" in the address is refused: each file's name is added to the address's path";
inline constexpr const char* kReasonUrlBadText =
    "the address holds spaces, control or non-ASCII characters, a bad %XX, or is too long "
    "(percent-encode it)";
inline constexpr const char* kReasonUrlNotFolderOrZip =
    "the address must end in \"/\" (a folder laid out as the game folder) or \".zip\" (an archive "
    "of the game's files)";
inline constexpr const char* kReasonNoMirror =
    "no source named (--from) and release {release} has no mirror in {list}";
inline constexpr const char* kReasonNoMirrorList =
    "no source named (--from), and this build names no mirror for any release ({list} missing)";
inline constexpr const char* kReasonMirrorListUnreadable =
    "list of mirrors {list} unreadable ({reason})";
inline constexpr const char* kReasonMirrorListTooLarge = "list of mirrors {list} is too large";
inline constexpr const char* kReasonMirrorListMalformed =
    "list of mirrors {list}, line {line}: not a \"RELEASE https://ADDRESS\" line, or a release "
    "named "
    "twice";
inline constexpr const char* kReasonMirrorListBadAddress =
    "list of mirrors {list}, line {line}: {reason}";
inline constexpr const char* kReasonServerWithoutSha256List =
    "no SHA-256 list of release {release} ({list}: {reason}): files from a server are taken only "
    "when they are the bytes the publisher's list names; --trust-pack takes them by CRC-32 alone";
// Why a download failed, beside the system's causes (kReasonRepairSourceUnreadable's {reason}).
inline constexpr const char* kReasonServerRefused = "the server offers no such file";
inline constexpr const char* kReasonServerFailing = "the server kept failing (5xx)";
inline constexpr const char* kReasonRangeNotHonoured =
    "the server does not answer range requests, which reading an archive in place needs";
inline constexpr const char* kReasonBodyTooLong = "the server sent more bytes than the file holds";
inline constexpr const char* kReasonBodyCutShort = "the transfer ended before the whole file came";
inline constexpr const char* kReasonBadSizeClaim =
    "the server gave no size, or one past any file's";
inline constexpr const char* kReasonNoHttps = "this build cannot download (no HTTPS)";
// A dry run's total, and a run's, of what came over the network (standard error for the run).
inline constexpr const char* kDownloadPlan = "将下载 {bytes}（{files} 个文件）";
inline constexpr const char* kCliDownloaded =
    "tavrin-doctor-cli: downloaded {bytes} from {source}{resumed}";
inline constexpr const char* kCliDownloadResumed = " ({bytes} continued from an earlier run)";
inline constexpr const char* kCliMirrorUsed =
    "tavrin-doctor-cli: release {release}: mirror {source}";

// Why a server's source could not be used, where the cause names another file (a --ca-file).
inline constexpr const char* kReasonAt = "{path}: {reason}";

const char* UrlRefusalReason(repair::UrlRefusal refusal);
// kNoMirror and kMirrorListUnusable in words.
std::string MirrorReason(const repair::RepairResult& result);
// The download failures' own causes; nullptr for the system's.
const char* RemoteErrorReason(platform::ErrorCode code);
// The bytes a result downloaded (or, on a dry run, would), and whether any file downloads at all.
std::uint64_t DownloadBytes(const repair::RepairResult& result, bool* downloads);

}  // namespace texts
