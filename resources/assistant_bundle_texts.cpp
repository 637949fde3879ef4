// The assistant's support bundle in the player's words.
#include "resources/assistant_bundle_texts.h"

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

std::wstring AssistantBundleProgressText(const AssistantBundleProgress& progress) {
  switch (progress.step) {
    case BundleStep::kVerifying:
      return AssistantProgressText(progress.files, kAssistantBundleVerifying);
    case BundleStep::kIdentifying:
      return AssistantProgressText(progress.files, kAssistantBundleIdentifying);
    case BundleStep::kChecking:
      return kAssistantBundleChecking;
    case BundleStep::kReadingLogs:
      return kAssistantBundleReadingLogs;
    case BundleStep::kWriting:
      break;
  }
  return kAssistantBundleWriting;
}

namespace {

std::uint64_t Redactions(const bundle::RedactionCounts& counts) {
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts.by_kind) total += count;
  return total;
}

}  // namespace

std::vector<std::wstring> AssistantBundleReport(const bundle::PlacedBundle& placed) {
  const std::wstring path = Wide(platform::ToUserPath(placed.path));
  const bundle::BundleResult& result = placed.result;
  if (result.status != bundle::BundleStatus::kWritten) {
    return {
        Fill(kAssistantBundleFailed, {{L"path", path}, {L"reason", Wide(Reason(result.error))}})};
  }
  std::vector<std::wstring> lines{
      Fill(kAssistantBundleWritten, {{L"path", path}}),
      Fill(kAssistantBundleContents,
           {{L"files", std::to_wstring(result.files.size())},
            {L"redactions", std::to_wstring(Redactions(result.counts))}})};
  for (const bundle::BundledFile& file : result.files) {
    if (file.error.ok()) continue;
    lines.push_back(Fill(kAssistantBundleLogInPart, {{L"name", Wide(Printable(file.name))},
                                                     {L"reason", Wide(Reason(file.error))}}));
  }
  return lines;
}

}  // namespace texts
