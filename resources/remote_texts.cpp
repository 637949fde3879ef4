// The words for a repair from a server.
#include "resources/remote_texts.h"

#include "platform/path_text.h"
#include "repair/remote_transport.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

const char* UrlRefusalReason(repair::UrlRefusal refusal) {
  switch (refusal) {
    case repair::UrlRefusal::kPlainHttp:
      return kReasonUrlPlainHttp;
    case repair::UrlRefusal::kOtherScheme:
      return kReasonUrlOtherScheme;
    case repair::UrlRefusal::kNoHost:
      return kReasonUrlNoHost;
    case repair::UrlRefusal::kCredentials:
      return kReasonUrlCredentials;
    case repair::UrlRefusal::kQuery:
      return kReasonUrlQuery;
    case repair::UrlRefusal::kBadText:
      return kReasonUrlBadText;
    case repair::UrlRefusal::kNotFolderOrZip:
    case repair::UrlRefusal::kNone:
      break;
  }
  return kReasonUrlNotFolderOrZip;
}

std::string MirrorReason(const repair::RepairResult& result) {
  const repair::MirrorList& list = result.mirror_list;
  const std::string shown = Printable(platform::ToUserPath(list.path));
  const std::string line = std::to_string(list.line);
  switch (list.status) {
    case repair::MirrorListStatus::kMissing:
      return Fill(kReasonNoMirrorList, {{"list", shown}});
    case repair::MirrorListStatus::kUnreadable:
      return Fill(kReasonMirrorListUnreadable, {{"list", shown}, {"reason", Reason(list.error)}});
    case repair::MirrorListStatus::kTooLarge:
      return Fill(kReasonMirrorListTooLarge, {{"list", shown}});
    case repair::MirrorListStatus::kMalformed:
      return Fill(kReasonMirrorListMalformed, {{"list", shown}, {"line", line}});
    case repair::MirrorListStatus::kBadAddress:
      return Fill(kReasonMirrorListBadAddress,
                  {{"list", shown}, {"line", line}, {"reason", UrlRefusalReason(list.refusal)}});
    case repair::MirrorListStatus::kOk:
      break;
  }
  const std::string release = Printable(verify::ReleaseUtf8(result.before.release.value_or("")));
  return Fill(kReasonNoMirror, {{"release", release}, {"list", shown}});
}

const char* RemoteErrorReason(platform::ErrorCode code) {
  switch (code) {
    case repair::kServerRefused:
      return kReasonServerRefused;
    case repair::kServerFailing:
      return kReasonServerFailing;
    case repair::kRangeNotHonoured:
      return kReasonRangeNotHonoured;
    case repair::kBodyTooLong:
      return kReasonBodyTooLong;
    case repair::kBodyCutShort:
      return kReasonBodyCutShort;
    case repair::kBadSizeClaim:
      return kReasonBadSizeClaim;
    case repair::kNoTransport:
      return kReasonNoHttps;
    default:
      return nullptr;
  }
}

std::uint64_t DownloadBytes(const repair::RepairResult& result, bool* downloads) {
  std::uint64_t bytes = 0;
  *downloads = false;
  for (const repair::FileRepair& file : result.files) {
    if (!file.download_bytes) continue;
    *downloads = true;
    bytes += *file.download_bytes;
  }
  return bytes;
}

}  // namespace texts
