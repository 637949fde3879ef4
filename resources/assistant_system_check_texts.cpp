// The system check in the player's words: the verdicts, titles and advice, the evidence named in
// Chinese with sizes and switches worded, and the report the assistant shows.
#include "resources/assistant_system_check_texts.h"

#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

using diagnose::CheckFinding;
using diagnose::CheckId;

const wchar_t* AssistantVerdictName(diagnose::Verdict verdict) {
  switch (verdict) {
    case diagnose::Verdict::kOk:
      return L"正常";
    case diagnose::Verdict::kWarn:
      return L"注意";
    case diagnose::Verdict::kProblem:
      return L"问题";
    case diagnose::Verdict::kUnknown:
      break;
  }
  return L"未知";
}

const wchar_t* AssistantCheckTitle(CheckId id) {
  switch (id) {
    case CheckId::kFreeSpace:
      return L"游戏所在磁盘的剩余空间";
    case CheckId::kPathCharacters:
      return L"游戏路径中的字符";
    case CheckId::kProfileCharacters:
      return L"用户文件夹路径中的字符";
    case CheckId::kSpecialFolder:
      return L"游戏所在的文件夹";
    case CheckId::kWritable:
      return L"能否写入游戏文件夹";
    case CheckId::kControlledFolderAccess:
      return L"受控文件夹访问";
    case CheckId::kLongPaths:
      return L"游戏中最长的路径";
    case CheckId::kOs:
      return L"操作系统";
    case CheckId::kGpu:
      return L"显卡";
  }
  return L"";
}

namespace {

const wchar_t* SpaceAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kEnoughSpace:
      return L"剩余空间充足。";
    case CheckFinding::kLittleSpace:
      return L"剩余空间不多：修复或更新游戏之前，请先清理这个磁盘，腾出一些空间。";
    default:
      return L"剩余空间太少：游戏无法写下日志和存档，修复也无法写入文件。请清理这个磁盘，"
             L"腾出空间后再启动游戏。";
  }
}

const wchar_t* FolderAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kOrdinaryFolder:
      return L"游戏位于普通文件夹中。";
    case CheckFinding::kInOneDrive:
      return L"游戏位于 OneDrive 文件夹中，其中的文件可能只在网上，或在同步时被锁住。"
             L"请把游戏移到 OneDrive 以外的文件夹，例如 C:\\Games\\Tavrin。";
    case CheckFinding::kInDesktop:
    case CheckFinding::kInDocuments:
      return L"游戏位于桌面或“文档”中，安全软件和 OneDrive 常会看管这些文件夹。"
             L"请把游戏移到例如 C:\\Games\\Tavrin 这样的文件夹。";
    default:
      return L"游戏位于 Program Files 中，只有管理员才能写入，游戏无法在这里保存它的文件。"
             L"请把游戏移到例如 C:\\Games\\Tavrin 这样的文件夹。";
  }
}

const wchar_t* AccessAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kAccessOff:
      return L"受控文件夹访问已关闭。";
    case CheckFinding::kAccessOnElsewhere:
      return L"受控文件夹访问已开启，但游戏不在它保护的文件夹中。";
    default:
      return L"受控文件夹访问已开启，并且保护着游戏所在的文件夹，可能会阻止游戏写入文件。"
             L"请在“Windows 安全中心”中允许 Tavrin.exe "
             L"通过受控文件夹访问，或把游戏移出这个文件夹。";
  }
}

const wchar_t* PathAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kPathsShort:
      return L"游戏的每个路径都没有超过系统的长度上限。";
    case CheckFinding::kPathsLongEnabled:
      return L"游戏中有路径超过 259 个字符。系统虽已开启长路径，但游戏用不上：请把游戏移到"
             L"路径较短的文件夹，例如 C:\\Games\\Tavrin。";
    default:
      return L"游戏中有路径超过 259 个字符，游戏打不开这样的文件：请把游戏移到路径较短的文件夹，"
             L"例如 C:\\Games\\Tavrin。";
  }
}

const wchar_t* OtherAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kNoFact:
      return L"系统没有提供这方面的信息，无法检查。";
    case CheckFinding::kNotThisSystem:
      return L"这是 Windows 的设置，在这个系统上无需检查。";
    case CheckFinding::kAsciiPath:
      return L"只有英文字母、数字和常见符号（ASCII 字符）。";
    case CheckFinding::kNonAsciiPath:
      return L"含有中文等非 ASCII 字符，某些版本的游戏引擎及其插件处理不好（在 Linux 上用 Wine "
             L"或 Proton "
             L"运行时也一样）。如果游戏无法启动，请把它移到路径只含英文字母和数字的文件夹。";
    case CheckFinding::kWritable:
      return L"可以在游戏文件夹中写入文件。";
    case CheckFinding::kNotWritable:
      return L"无法在游戏文件夹中写入文件：游戏无法保存设置和日志。请给当前用户这个文件夹的写入"
             L"权限，或把游戏移到你自己的文件夹中。";
    case CheckFinding::kSupportedSystem:
      return L"游戏可以在这个系统上运行。";
    case CheckFinding::kOldWindows:
      return L"这个 Windows 比 Windows 7 还旧，游戏至少需要 Windows 7。";
    case CheckFinding::kAdaptersFound:
      return L"如果游戏无法启动，请到显卡厂商的网站安装最新的驱动程序。";
    case CheckFinding::kBasicDisplayDriver:
      return L"只装有 Windows 的基本显示驱动：请安装显卡厂商（NVIDIA、AMD 或 Intel）的驱动程序。";
    default:
      return L"";
  }
}

}  // namespace

const wchar_t* AssistantCheckAdvice(CheckFinding finding) {
  switch (finding) {
    case CheckFinding::kEnoughSpace:
    case CheckFinding::kLittleSpace:
    case CheckFinding::kTooLittleSpace:
      return SpaceAdvice(finding);
    case CheckFinding::kOrdinaryFolder:
    case CheckFinding::kInOneDrive:
    case CheckFinding::kInDesktop:
    case CheckFinding::kInDocuments:
    case CheckFinding::kInProgramFiles:
      return FolderAdvice(finding);
    case CheckFinding::kAccessOff:
    case CheckFinding::kAccessOnElsewhere:
    case CheckFinding::kAccessOnProtected:
      return AccessAdvice(finding);
    case CheckFinding::kPathsShort:
    case CheckFinding::kPathsLongEnabled:
    case CheckFinding::kPathsLongDisabled:
      return PathAdvice(finding);
    default:
      return OtherAdvice(finding);
  }
}

namespace {

// The evidence keys of system_check.cpp (a contract of check --json) and their Chinese names.
constexpr std::pair<std::string_view, const wchar_t*> kEvidenceNames[] = {
    {"free_bytes", L"剩余空间"},
    {"basis", L"判断依据"},
    {"warn_below_bytes", L"低于此值需要注意"},
    {"problem_below_bytes", L"低于此值即为问题"},
    {"release", L"游戏版本"},
    {"catalogued_files", L"目录文件列出的文件"},
    {"missing_files", L"缺少的文件"},
    {"present_bytes", L"现有文件的大小"},
    {"path", L"路径"},
    {"component", L"含有该字符的部分"},
    {"character", L"第一个非 ASCII 字符"},
    {"folder", L"文件夹"},
    {"setting", L"设置"},
    {"longest_units", L"最长路径的长度（字符）"},
    {"longest_path", L"最长的路径"},
    {"limit_units", L"系统的上限（字符）"},
    {"walk_complete", L"所有文件夹都已读取"},
    {"long_paths_setting", L"长路径设置"},
    {"name", L"名称"},
    {"version", L"版本"},
    {"edition", L"版本类型"},
    {"machine", L"处理器架构"},
    {"system_bits", L"系统位数"},
    {"program_bits", L"本程序位数"},
    {"adapters", L"显卡"},
    {"vendor_id", L"厂商编号"},
    {"device_id", L"设备编号"},
    {"driver", L"驱动"},
    {"driver_version", L"驱动版本"},
    {"driver_date", L"驱动日期"},
    {"windows", L"Windows 系统"},
    {"error", L"原因"},
};

// The words of a setting's state and of the free-space basis (system_check.cpp's values).
constexpr std::pair<std::string_view, const wchar_t*> kValueWords[] = {
    {"on", L"开启"},
    {"off", L"关闭"},
    {"absent", L"未设置"},
    {"unknown", L"未知"},
    {"threshold", L"剩余空间是否低于下面的两个界限"},
};

bool IsSizeKey(const std::string& key) {
  constexpr std::string_view kBytes = "_bytes";
  return key.size() > kBytes.size() &&
         key.compare(key.size() - kBytes.size(), kBytes.size(), kBytes.data()) == 0;
}

std::wstring TextValue(const std::string& key, const std::string& text) {
  if (key == "setting" || key == "long_paths_setting" || key == "basis") {
    for (const auto& [value, words] : kValueWords) {
      if (value == text) return words;
    }
  }
  return Wide(Printable(text));
}

// A value other than a list of records, as one piece of a line.
std::wstring ValueText(const std::string& key, const diagnose::EvidenceValue& value) {
  switch (value.kind) {
    case diagnose::EvidenceValue::Kind::kNumber:
      return IsSizeKey(key) ? Wide(HumanBytes(value.number)) : std::to_wstring(value.number);
    case diagnose::EvidenceValue::Kind::kFlag:
      return value.flag ? L"是" : L"否";
    case diagnose::EvidenceValue::Kind::kText:
    case diagnose::EvidenceValue::Kind::kRecords:
      break;
  }
  return TextValue(key, value.text);
}

// "名称 NVIDIA …，厂商编号 0x10de": one record on one line.
std::wstring RecordText(const diagnose::EvidenceRecord& record) {
  std::wstring text;
  for (const diagnose::Evidence& field : record) {
    if (!text.empty()) text += L"，";
    text += AssistantEvidenceName(field.key) + L" " + ValueText(field.key, field.value);
  }
  return text;
}

void AddEvidence(const diagnose::CheckResult& result, std::vector<std::wstring>* lines) {
  for (const diagnose::Evidence& evidence : result.evidence) {
    const std::wstring name = AssistantEvidenceName(evidence.key);
    if (evidence.value.kind != diagnose::EvidenceValue::Kind::kRecords) {
      lines->push_back(
          Fill(kAssistantCheckEvidence,
               {{L"name", name}, {L"value", ValueText(evidence.key, evidence.value)}}));
      continue;
    }
    for (const diagnose::EvidenceRecord& record : evidence.value.records) {
      lines->push_back(
          Fill(kAssistantCheckEvidence, {{L"name", name}, {L"value", RecordText(record)}}));
    }
  }
  if (!result.error.ok()) {
    lines->push_back(Fill(kAssistantCheckEvidence,
                          {{L"name", AssistantEvidenceName("error")},
                           {L"value", Wide(platform::ErrorText(result.error.code()))}}));
  }
}

std::wstring Verdict(const std::vector<diagnose::CheckResult>& results) {
  std::size_t problems = 0;
  std::size_t warnings = 0;
  for (const diagnose::CheckResult& result : results) {
    problems += result.verdict == diagnose::Verdict::kProblem ? 1 : 0;
    warnings += result.verdict == diagnose::Verdict::kWarn ? 1 : 0;
  }
  const std::wstring problem_count = std::to_wstring(problems);
  const std::wstring warning_count = std::to_wstring(warnings);
  if (problems > 0) {
    return Fill(kAssistantSystemProblems,
                {{L"problems", problem_count}, {L"warnings", warning_count}});
  }
  if (warnings > 0) return Fill(kAssistantSystemWarnings, {{L"warnings", warning_count}});
  return kAssistantSystemAllGood;
}

}  // namespace

std::wstring AssistantEvidenceName(const std::string& key) {
  for (const auto& [known, name] : kEvidenceNames) {
    if (known == key) return name;
  }
  return Wide(Printable(key));
}

std::vector<std::wstring> AssistantSystemCheckReport(
    const std::vector<diagnose::CheckResult>& results) {
  std::vector<std::wstring> lines{Verdict(results)};
  for (const diagnose::CheckResult& result : results) {
    lines.emplace_back();
    lines.push_back(
        Fill(kAssistantCheckHeading, {{L"verdict", AssistantVerdictName(result.verdict)},
                                      {L"title", AssistantCheckTitle(result.id)}}));
    AddEvidence(result, &lines);
    lines.push_back(
        Fill(kAssistantCheckAdvice, {{L"advice", AssistantCheckAdvice(result.finding)}}));
  }
  return lines;
}

}  // namespace texts
