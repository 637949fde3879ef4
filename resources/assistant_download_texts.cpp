// The assistant's words for a repair from the publisher's server, from the core's outcomes.
#include "resources/assistant_download_texts.h"

#include <cerrno>

#include "repair/remote_transport.h"
#include "resources/outcome_texts.h"
#include "resources/remote_texts.h"
#include "resources/texts.h"

namespace texts {

namespace {

std::uint64_t PlannedBytes(const repair::RepairResult& plan) {
  bool downloads = false;
  return DownloadBytes(plan, &downloads);
}

std::size_t FilesDownloaded(const repair::RepairResult& plan) {
  std::size_t files = 0;
  for (const repair::FileRepair& file : plan.files) {
    files += file.outcome == repair::RepairOutcome::kWouldRepair && file.download_bytes;
  }
  return files;
}

}  // namespace

const wchar_t* DownloadFailureText(platform::ErrorCode code) {
  switch (code) {
    case ETIMEDOUT:
    case ECONNREFUSED:
    case ECONNRESET:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case repair::kBodyCutShort:
      return kAssistantNoNetwork;
    case platform::kErrorCertificateRejected:
    case platform::kErrorRedirectRefused:
      return kAssistantCertificateRefused;
    case repair::kServerRefused:
      return kAssistantServerRefused;
    case repair::kServerFailing:
      return kAssistantServerFailing;
    case repair::kNoTransport:
      return kAssistantCannotDownload;
    default:
      return kAssistantDownloadFailed;
  }
}

std::wstring AssistantDownloadPlanLine(const repair::RepairResult& plan) {
  return Fill(kAssistantDownloadPlan, {{L"bytes", Wide(HumanBytes(PlannedBytes(plan)))},
                                       {L"files", std::to_wstring(FilesDownloaded(plan))}});
}

std::wstring AssistantDownloadQuestion(const repair::RepairResult& plan) {
  return Fill(kAssistantConfirmDownload, {{L"bytes", Wide(HumanBytes(PlannedBytes(plan)))},
                                          {L"count", std::to_wstring(FilesDownloaded(plan))}});
}

std::wstring AssistantDownloadProgressText(const AssistantProgress& progress) {
  return AssistantProgressText(progress, kAssistantDownloadProgress);
}

bool DownloadKeptForNextTime(const repair::RepairResult& result) {
  for (const repair::FileRepair& file : result.files) {
    // A body too long is removed (remote_download.h); any other failed transfer keeps its part.
    const bool got_some = file.download_bytes.value_or(0) + file.resumed_from > 0;
    if (file.outcome == repair::RepairOutcome::kFailed &&
        file.failure == repair::RepairFailure::kSourceUnreadable && got_some &&
        file.error.code() != repair::kBodyTooLong) {
      return true;
    }
  }
  return false;
}

}  // namespace texts
