// publish's words and ids.
#include "resources/publish_texts.h"

#include <cstdio>

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "resources/verify_texts.h"

namespace texts {

namespace {

std::string UserPath(const platform::NativePath& path) {
  return Printable(platform::ToUserPath(path));
}

std::string KeyText(const std::u16string& key) { return Printable(platform::ToDisplay(key)); }

std::string ListReason(const repair::PublishResult& result) {
  const verify::Verification& verification = result.verification;
  if (verification.sha256_list_read.ok()) {
    return Fill(kReasonPublishListLacks, {{"release", PublishedRelease(result)},
                                          {"count", std::to_string(verification.list_lacks)},
                                          {"first", KeyText(verification.list_lacks_first)}});
  }
  return Fill(kReasonPublishListUnusable,
              {{"release", PublishedRelease(result)},
               {"reason", Sha256ListReadReason(verification.sha256_list_read)}});
}

}  // namespace

std::string PublishedRelease(const repair::PublishResult& result) {
  const std::optional<std::string>& release = result.verification.release;
  return release ? Printable(verify::ReleaseUtf8(*release)) : std::string();
}

std::string PublishFailureReason(const repair::PublishResult& result) {
  switch (result.status) {
    case repair::PublishStatus::kGoodCopyBroken:
      return Fill(kReasonGoodCopyBroken,
                  {{"release", PublishedRelease(result)},
                   {"count", std::to_string(result.verification.report.problems.size())}});
    case repair::PublishStatus::kSha256ListUnusable:
      return ListReason(result);
    case repair::PublishStatus::kUnsafeKeys:
      return Fill(kReasonUnsafeKeys, {{"count", std::to_string(result.unsafe_keys.size())}});
    case repair::PublishStatus::kChangedWhileCopying:
      return Fill(kReasonChangedWhileCopying, {{"path", KeyText(result.changed_key)}});
    case repair::PublishStatus::kWriteFailed:
      if (!result.failed_key.empty()) {
        return Fill(kReasonPublishWriteFailed,
                    {{"path", KeyText(result.failed_key)}, {"reason", Reason(result.error)}});
      }
      return Reason(result.error);
    case repair::PublishStatus::kOutputUnusable:
      return Reason(result.error);
    case repair::PublishStatus::kOutputOverlapsGoodCopy:
      return kReasonOutputOverlapsGoodCopy;
    case repair::PublishStatus::kCannotCheck:
      if (const wchar_t* text = VerifyStatusText(result.verification.status)) {
        return Utf8(text);
      }
      return Reason(result.verification.catalogue_read.error);
    case repair::PublishStatus::kPublished:
      break;
  }
  return {};
}

std::string PublishFailureSubject(const repair::PublishResult& result, const std::string& good,
                                  const std::string& output) {
  switch (result.status) {
    case repair::PublishStatus::kSha256ListUnusable:
      return UserPath(result.verification.sha256_list_path);
    case repair::PublishStatus::kOutputUnusable:
    case repair::PublishStatus::kWriteFailed:
      return result.error.path().empty() ? Printable(output) : UserPath(result.error.path());
    case repair::PublishStatus::kOutputOverlapsGoodCopy:
      return Printable(output);
    case repair::PublishStatus::kChangedWhileCopying:
    case repair::PublishStatus::kUnsafeKeys:
    case repair::PublishStatus::kGoodCopyBroken:
    case repair::PublishStatus::kCannotCheck:
    case repair::PublishStatus::kPublished:
      break;
  }
  return Printable(good);
}

std::string UnsafeKeyLine(const std::u16string& key) {
  const bool safe = repair::IsPublishableKey(key);
  return Fill(
      kPublishLineUnsafeKey,
      {{"path", KeyText(key)}, {"reason", safe ? kReasonKeyTakesMirrorName : kReasonUnsafeKey}});
}

std::string PublishSummary(const repair::PublishResult& result, const std::string& output,
                           double seconds) {
  char fixed[32];
  std::snprintf(fixed, sizeof fixed, "%.2f", seconds);
  return Fill(kPublishSummary, {{"output", Printable(output)},
                                {"release", PublishedRelease(result)},
                                {"files", std::to_string(result.files)},
                                {"bytes", HumanBytes(result.bytes)},
                                {"seconds", fixed}});
}

const char* PublishStatusId(repair::PublishStatus status) {
  switch (status) {
    case repair::PublishStatus::kPublished:
      return "published";
    case repair::PublishStatus::kCannotCheck:
      return "cannot_check";
    case repair::PublishStatus::kGoodCopyBroken:
      return "good_copy_broken";
    case repair::PublishStatus::kSha256ListUnusable:
      return "sha256_list_unusable";
    case repair::PublishStatus::kUnsafeKeys:
      return "unsafe_keys";
    case repair::PublishStatus::kOutputUnusable:
      return "output_unusable";
    case repair::PublishStatus::kOutputOverlapsGoodCopy:
      return "output_overlaps_good_copy";
    case repair::PublishStatus::kChangedWhileCopying:
      return "changed_while_copying";
    case repair::PublishStatus::kWriteFailed:
      return "write_failed";
  }
  return "write_failed";
}

}  // namespace texts
