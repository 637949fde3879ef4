// The assistant's repair report, from the core's RepairResult, in the player's words.
#include "resources/assistant_repair_texts.h"

#include <algorithm>
#include <cerrno>

#include "platform/path_text.h"
#include "resources/assistant_download_texts.h"
#include "resources/assistant_texts.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

namespace {

std::wstring Number(std::uint64_t value) { return std::to_wstring(value); }

const wchar_t* FailureText(repair::RepairFailure failure) {
  switch (failure) {
    case repair::RepairFailure::kNotAKey:
      return L"路径可能指向游戏目录之外，不会改动";
    case repair::RepairFailure::kLink:
      return L"此文件或它所在的文件夹是链接";
    case repair::RepairFailure::kNotAFolder:
      return L"路径中有同名的文件挡住了文件夹";
    case repair::RepairFailure::kNotAFile:
      return L"同名的不是普通文件";
    case repair::RepairFailure::kSourceUnreadable:
      return L"无法读取修复来源中的此文件";
    case repair::RepairFailure::kCannotCreateFolder:
      return L"无法创建所需的文件夹";
    case repair::RepairFailure::kBackupFailed:
      return L"无法备份原文件，因此没有替换";
    case repair::RepairFailure::kWriteFailed:
      return L"无法写入新文件（磁盘已满或无写入权限）";
    case repair::RepairFailure::kReadBackFailed:
      return L"写入的文件读回时不正确";
    case repair::RepairFailure::kInUse:
      return L"文件正被其他程序使用，请先关闭游戏";
    case repair::RepairFailure::kReplaceFailed:
      return L"无法替换原文件";
    case repair::RepairFailure::kNotInSha256List:
      return L"版本的 SHA-256 列表中没有此文件";
    case repair::RepairFailure::kNone:
      break;
  }
  return L"未知原因";
}

// The failure, and for a file the system would not let be replaced, that it is read-only or not
// the player's to change: the one thing the player can do something about.
std::wstring FailureReason(const repair::FileRepair& file, bool server) {
  const int cause = file.error.code();
  if (server && file.failure == repair::RepairFailure::kSourceUnreadable) {
    return DownloadFailureText(cause);
  }
  if (file.failure == repair::RepairFailure::kReplaceFailed &&
      (cause == EACCES || cause == EPERM || cause == EROFS)) {
    return std::wstring(FailureText(file.failure)) + kAssistantReadOnlyFile;
  }
  return FailureText(file.failure);
}

// server: the source is the publisher's server, whose failures are worded as downloads.
std::wstring FileLine(const repair::FileRepair& file, bool server) {
  const std::wstring path = Wide(platform::ToDisplay(file.key));
  switch (file.outcome) {
    case repair::RepairOutcome::kRepaired:
      return Fill(kAssistantFileRepaired, {{L"path", path}});
    case repair::RepairOutcome::kWouldRepair:
      return Fill(kAssistantFileWouldRepair, {{L"path", path}});
    case repair::RepairOutcome::kNoSource:
      return Fill(
          kAssistantFileNotRepaired,
          {{L"reason", server ? kAssistantServerHasNoFile : kAssistantNoSource}, {L"path", path}});
    case repair::RepairOutcome::kSourceDiffers:
      return Fill(kAssistantFileNotRepaired,
                  {{L"reason", server ? kAssistantServerFileDiffers : kAssistantSourceDiffers},
                   {L"path", path}});
    case repair::RepairOutcome::kFailed:
    case repair::RepairOutcome::kWouldFail:
      break;
  }
  return Fill(kAssistantFileNotRepaired,
              {{L"reason", FailureReason(file, server)}, {L"path", path}});
}

const wchar_t* RefusalText(repair::Refusal reason) {
  switch (reason) {
    case repair::Refusal::kOutsideGame:
      return L"它的路径会指向游戏目录之外";
    case repair::Refusal::kNotInManifest:
      return L"修复包的清单中没有它";
    case repair::Refusal::kDuplicate:
      return L"修复包中有两个同名的文件";
    case repair::Refusal::kDiffersFromManifest:
      return L"它的 CRC-32 与修复包的清单不符";
    case repair::Refusal::kNotInCatalogue:
      return L"这个版本的目录文件中没有它";
    case repair::Refusal::kDiffersFromList:
      return L"它的 SHA-256 与这个版本的 SHA-256 列表不符";
    case repair::Refusal::kNotInSha256List:
      return L"这个版本的 SHA-256 列表中没有它";
    case repair::Refusal::kOverlapping:
      return L"它的数据与修复包中另一个文件重叠";
    case repair::Refusal::kDiffersFromCatalogue:
      break;
  }
  return L"它的 CRC-32 与这个版本的目录文件不符";
}

// One line for each entry of a pack that is never used: a forged or damaged pack says so.
void AddRefusedLines(const repair::RepairResult& result, std::vector<std::wstring>* lines) {
  for (const repair::RefusedEntry& entry : result.refused) {
    lines->push_back(Fill(kAssistantEntryRefused,
                          {{L"name", Wide(platform::ToDisplay(platform::FromUtf8(entry.name)))},
                           {L"reason", RefusalText(entry.reason)}}));
  }
}

// Why the source as a whole could not be used (a status other than kRan).
std::wstring SourceRefusal(const repair::RepairResult& result, bool server) {
  switch (result.status) {
    case repair::RepairStatus::kCannotCheck:
      return AssistantRefusal(result.before);
    case repair::RepairStatus::kSourceNotFolder:
      return L"所选的修复来源既不是文件夹也不是修复包。";
    case repair::RepairStatus::kSourceUnreadable:
      if (server) {
        return std::wstring(DownloadFailureText(result.source_error.code())) + L"。";
      }
      return Fill(L"无法读取修复包（{reason}）。",
                  {{L"reason", Wide(Reason(result.source_error))}});
    case repair::RepairStatus::kNotAPack:
      return L"所选的文件不是修复包。";
    case repair::RepairStatus::kDamagedManifest:
      return L"修复包的清单已损坏。";
    case repair::RepairStatus::kPackForOtherRelease:
      return Fill(L"这个修复包是为版本 {pack} 制作的，游戏是版本 {release}。",
                  {{L"pack", ReleaseText(result.pack_release)},
                   {L"release", ReleaseText(result.before.release.value_or(""))}});
    case repair::RepairStatus::kPackWithoutSha256List:
      if (server) {
        return L"这个版本没有 SHA-256 列表，无法确认官方服务器上的文件，因此没有下载。";
      }
      return L"这个版本没有 SHA-256 列表，无法确认修复包中的文件，因此没有使用修复包。";
    case repair::RepairStatus::kUrlRefused:
      return L"修复来源的地址不可用（只接受 https:// 地址）。";
    case repair::RepairStatus::kNoMirror:
      return L"这个版本没有发行商的下载地址，无法在线修复。";
    case repair::RepairStatus::kMirrorListUnusable:
      return L"发行商的下载地址列表已损坏，无法在线修复。";
    case repair::RepairStatus::kRan:
      break;
  }
  return {};
}

std::vector<std::wstring> Refused(const repair::RepairResult& result, bool server) {
  const std::wstring sentence = SourceRefusal(result, server);
  // A refused check is worded "无法检查：…" already.
  if (result.status == repair::RepairStatus::kCannotCheck) return {sentence};
  return {Fill(kAssistantRepairRefused, {{L"reason", sentence}})};
}

std::size_t CountOf(const repair::RepairResult& result, repair::RepairOutcome outcome) {
  return static_cast<std::size_t>(
      std::count_if(result.files.begin(), result.files.end(),
                    [outcome](const repair::FileRepair& file) { return file.outcome == outcome; }));
}

void AddFileLines(const repair::RepairResult& result, bool server,
                  std::vector<std::wstring>* lines) {
  for (const repair::FileRepair& file : result.files) {
    lines->push_back(FileLine(file, server));
  }
}

void AddFinalCheck(const verify::Verification& after, std::vector<std::wstring>* lines) {
  if (after.status != verify::VerifyStatus::kChecked) {
    lines->push_back(AssistantRefusal(after));
    return;
  }
  if (after.ok()) {
    lines->push_back(kAssistantAfterGood);
    return;
  }
  lines->push_back(Fill(kAssistantAfterBad, {{L"count", Number(after.report.problems.size())}}));
  for (const verify::Problem& problem : after.report.problems) {
    lines->push_back(AssistantProblemLine(problem));
  }
}

}  // namespace

std::size_t RepairableFiles(const repair::RepairResult& plan) {
  return CountOf(plan, repair::RepairOutcome::kWouldRepair);
}

std::vector<std::wstring> AssistantRepairPlan(const repair::RepairResult& plan, bool server) {
  if (plan.status != repair::RepairStatus::kRan) return Refused(plan, server);
  if (plan.files.empty()) return {kAssistantNothingToRepair};
  const std::size_t good = RepairableFiles(plan);
  std::vector<std::wstring> lines = {Fill(
      kAssistantPlanHead, {{L"good", Number(good)}, {L"bad", Number(plan.files.size() - good)}})};
  if (server && good > 0) lines.push_back(AssistantDownloadPlanLine(plan));
  AddFileLines(plan, server, &lines);
  AddRefusedLines(plan, &lines);
  return lines;
}

std::vector<std::wstring> AssistantRepairReport(const repair::RepairResult& result, bool server) {
  if (result.status != repair::RepairStatus::kRan) return Refused(result, server);
  if (result.files.empty()) return {kAssistantNothingToRepair};
  const std::size_t repaired = CountOf(result, repair::RepairOutcome::kRepaired);
  const std::size_t bad = result.files.size() - repaired;
  std::vector<std::wstring> lines = {
      bad == 0
          ? Fill(kAssistantRepairDone, {{L"repaired", Number(repaired)}})
          : Fill(kAssistantRepairPartly, {{L"repaired", Number(repaired)}, {L"bad", Number(bad)}})};
  AddFileLines(result, server, &lines);
  AddRefusedLines(result, &lines);
  if (DownloadKeptForNextTime(result)) lines.emplace_back(kAssistantDownloadKept);
  if (!result.backup_folder.empty()) {
    lines.push_back(Fill(kAssistantBackupFolder,
                         {{L"folder", Wide(platform::ToUserPath(result.backup_folder))}}));
  }
  if (result.after) AddFinalCheck(*result.after, &lines);
  return lines;
}

std::wstring AssistantRepairProgressText(const AssistantProgress& progress) {
  return AssistantProgressText(progress, kAssistantRepairProgress);
}

std::wstring AssistantCannotOpenBackup(const std::wstring& folder) {
  return Fill(kAssistantCannotOpenBackup, {{L"folder", folder}});
}

std::wstring AssistantRepairQuestion(const repair::RepairResult& plan,
                                     const platform::NativePath& source) {
  return Fill(kAssistantConfirm, {{L"source", Wide(platform::ToUserPath(source))},
                                  {L"count", Number(RepairableFiles(plan))}});
}

}  // namespace texts
