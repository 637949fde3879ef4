// The words for publish's outcomes on the command line, and the ids publish --json uses.
#pragma once

#include <string>

#include "repair/publish.h"

namespace texts {

// publish: the line for a key that cannot be a mirror's path, on standard output.
inline constexpr const char* kPublishLineUnsafeKey = "无法发布 {path}: {reason}";
inline constexpr const char* kReasonUnsafeKey =
    "its name could reach outside the mirror's folder, or is no plain name on every system";
inline constexpr const char* kReasonKeyTakesMirrorName =
    "it would take the name of the mirror's catalogue or SHA-256 list";
// The summary once published (standard error), and the list made from the copies.
inline constexpr const char* kPublishSummary =
    "{output}: 版本 {release}，{files} 个文件，{bytes}，{seconds} 秒";
inline constexpr const char* kPublishListMade =
    "release {release} has no SHA-256 list beside its catalogue: {list} was made from the "
    "verified copies";
// The reasons nothing (or not all) was published, after kCliError's subject.
inline constexpr const char* kReasonGoodCopyBroken =
    "not a good copy of release {release}: {count} of its files do not match; nothing published";
inline constexpr const char* kReasonPublishListUnusable =
    "the SHA-256 list of release {release} cannot be used ({reason}); nothing published";
inline constexpr const char* kReasonPublishListLacks =
    "the SHA-256 list of release {release} lacks {count} of the catalogue's files (first {first}); "
    "nothing published";
inline constexpr const char* kReasonUnsafeKeys =
    "{count} of the catalogue's names cannot be a mirror's paths; nothing published";
inline constexpr const char* kReasonChangedWhileCopying =
    "{path} changed after it was verified; the mirror's catalogue was not written";
inline constexpr const char* kReasonOutputOverlapsGoodCopy =
    "the mirror's folder is the good copy, or one lies inside the other; nothing published";
inline constexpr const char* kReasonPublishWriteFailed = "{path} not published ({reason})";

// Why publishing stopped (a status other than kPublished; kCannotCheck is the verification's).
std::string PublishFailureReason(const repair::PublishResult& result);
// The subject of that error line: the file or folder concerned; good and output as typed.
std::string PublishFailureSubject(const repair::PublishResult& result, const std::string& good,
                                  const std::string& output);
// The line for an unsafe key.
std::string UnsafeKeyLine(const std::u16string& key);
// The summary of a mirror published into output (as typed).
std::string PublishSummary(const repair::PublishResult& result, const std::string& output,
                           double seconds);
// The release published, for people.
std::string PublishedRelease(const repair::PublishResult& result);

// "published", "cannot_check", "good_copy_broken", "sha256_list_unusable", "unsafe_keys",
// "output_unusable", "output_overlaps_good_copy", "changed_while_copying", "write_failed".
const char* PublishStatusId(repair::PublishStatus status);

}  // namespace texts
