// The system check's judgements: pure functions from the facts to each check's verdict, finding
// and evidence, so that every verdict can be tried with facts made up, on any system.
#include "diagnose/system_check.h"

#include <algorithm>
#include <cstdio>

#include "platform/path_text.h"

namespace diagnose {
namespace {

Evidence Text(std::string key, std::string text) {
  Evidence evidence{std::move(key), {}};
  evidence.value.text = std::move(text);
  return evidence;
}

Evidence Number(std::string key, std::uint64_t number) {
  Evidence evidence{std::move(key), {}};
  evidence.value.kind = EvidenceValue::Kind::kNumber;
  evidence.value.number = number;
  return evidence;
}

Evidence Flag(std::string key, bool flag) {
  Evidence evidence{std::move(key), {}};
  evidence.value.kind = EvidenceValue::Kind::kFlag;
  evidence.value.flag = flag;
  return evidence;
}

CheckResult Result(CheckId id, Verdict verdict, CheckFinding finding, EvidenceRecord evidence) {
  CheckResult result;
  result.id = id;
  result.verdict = verdict;
  result.finding = finding;
  result.evidence = std::move(evidence);
  return result;
}

// A Windows setting judged on another system: nothing to judge.
CheckResult NotThisSystem(CheckId id) {
  return Result(id, Verdict::kUnknown, CheckFinding::kNotThisSystem, {Flag("windows", false)});
}

std::string SwitchName(platform::SwitchState state) {
  switch (state) {
    case platform::SwitchState::kAbsent:
      return "absent";
    case platform::SwitchState::kOff:
      return "off";
    case platform::SwitchState::kOn:
      return "on";
    case platform::SwitchState::kUnknown:
      break;
  }
  return "unknown";
}

bool IsSeparator(char16_t unit, bool windows) { return unit == u'/' || (windows && unit == u'\\'); }

char16_t Folded(char16_t unit, bool windows) {
  return windows && unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// The component of path that holds unit index at.
std::u16string ComponentAt(const std::u16string& path, std::size_t at, bool windows) {
  std::size_t begin = at;
  while (begin > 0 && !IsSeparator(path[begin - 1], windows)) --begin;
  std::size_t end = at;
  while (end < path.size() && !IsSeparator(path[end], windows)) ++end;
  return path.substr(begin, end - begin);
}

CheckResult CheckCharacters(CheckId id, const std::optional<std::u16string>& path, bool windows) {
  if (!path || path->empty()) return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  EvidenceRecord evidence{Text("path", platform::ToDisplay(*path))};
  const std::optional<NonAsciiCharacter> offender = FirstNonAscii(*path, windows);
  if (!offender) return Result(id, Verdict::kOk, CheckFinding::kAsciiPath, std::move(evidence));
  evidence.push_back(Text("component", platform::ToDisplay(offender->component)));
  evidence.push_back(Text("character", CodePointName(offender->code_point)));
  // A warning on every system: on Linux the game runs under Wine or Proton, where it sees the
  // same characters (Wine turns the UTF-8 name into UTF-16), and old engines and their plug-ins
  // mishandle them there as on Windows.
  return Result(id, Verdict::kWarn, CheckFinding::kNonAsciiPath, std::move(evidence));
}

}  // namespace

const char* CheckIdName(CheckId id) {
  switch (id) {
    case CheckId::kFreeSpace:
      return "free_space";
    case CheckId::kPathCharacters:
      return "path_characters";
    case CheckId::kProfileCharacters:
      return "profile_characters";
    case CheckId::kSpecialFolder:
      return "special_folder";
    case CheckId::kWritable:
      return "writable";
    case CheckId::kControlledFolderAccess:
      return "controlled_folder_access";
    case CheckId::kLongPaths:
      return "long_paths";
    case CheckId::kOs:
      return "os";
    case CheckId::kGpu:
      return "gpu";
  }
  return "unknown";
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kWarn:
      return "warn";
    case Verdict::kProblem:
      return "problem";
    case Verdict::kUnknown:
      break;
  }
  return "unknown";
}

std::optional<NonAsciiCharacter> FirstNonAscii(const std::u16string& path, bool windows) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (unit < 0x80) continue;
    char32_t code_point = unit;
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < path.size() &&
                      path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000;
    if (pair) code_point = 0x10000 + ((unit - 0xD800) << 10) + (path[i + 1] - 0xDC00);
    return NonAsciiCharacter{code_point, ComponentAt(path, i, windows)};
  }
  return std::nullopt;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

bool IsWithin(const std::u16string& path, const std::u16string& folder, bool windows) {
  std::size_t length = folder.size();
  while (length > 0 && IsSeparator(folder[length - 1], windows)) --length;
  if (length == 0 || path.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool both_separators = IsSeparator(path[i], windows) && IsSeparator(folder[i], windows);
    if (!both_separators && Folded(path[i], windows) != Folded(folder[i], windows)) return false;
  }
  return path.size() == length || IsSeparator(path[length], windows);
}

CheckResult CheckFreeSpace(const CheckFacts& facts) {
  const CheckId id = CheckId::kFreeSpace;
  if (!facts.free_bytes) return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  const std::uint64_t free = *facts.free_bytes;
  EvidenceRecord evidence{Number("free_bytes", free), Text("basis", "threshold"),
                          Number("warn_below_bytes", kFreeSpaceWarnBytes),
                          Number("problem_below_bytes", kFreeSpaceProblemBytes)};
  if (facts.release) {
    evidence.push_back(Text("release", *facts.release));
    evidence.push_back(Number("catalogued_files", facts.catalogued_files));
    evidence.push_back(Number("missing_files", facts.missing_files));
    evidence.push_back(Number("present_bytes", facts.present_bytes));
  }
  if (free < kFreeSpaceProblemBytes) {
    return Result(id, Verdict::kProblem, CheckFinding::kTooLittleSpace, std::move(evidence));
  }
  if (free < kFreeSpaceWarnBytes) {
    return Result(id, Verdict::kWarn, CheckFinding::kLittleSpace, std::move(evidence));
  }
  return Result(id, Verdict::kOk, CheckFinding::kEnoughSpace, std::move(evidence));
}

CheckResult CheckPathCharacters(const CheckFacts& facts) {
  return CheckCharacters(CheckId::kPathCharacters, facts.game_path, facts.windows);
}

CheckResult CheckProfileCharacters(const CheckFacts& facts) {
  return CheckCharacters(CheckId::kProfileCharacters, facts.profile_path, facts.windows);
}

CheckResult CheckSpecialFolder(const CheckFacts& facts) {
  const CheckId id = CheckId::kSpecialFolder;
  if (!facts.windows) return NotThisSystem(id);
  if (facts.known_folders.empty()) return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  // OneDrive first: a Desktop or Documents redirected into it is OneDrive's above all.
  for (const SpecialFolder kind : {SpecialFolder::kOneDrive, SpecialFolder::kProgramFiles,
                                   SpecialFolder::kDesktop, SpecialFolder::kDocuments}) {
    for (const KnownFolder& folder : facts.known_folders) {
      if (folder.kind != kind || !IsWithin(facts.game_path, folder.path, true)) continue;
      static constexpr CheckFinding kFindings[] = {
          CheckFinding::kInOneDrive, CheckFinding::kInDesktop, CheckFinding::kInDocuments,
          CheckFinding::kInProgramFiles};
      return Result(id, Verdict::kWarn, kFindings[static_cast<int>(kind)],
                    {Text("path", platform::ToDisplay(facts.game_path)),
                     Text("folder", platform::ToDisplay(folder.path))});
    }
  }
  return Result(id, Verdict::kOk, CheckFinding::kOrdinaryFolder,
                {Text("path", platform::ToDisplay(facts.game_path))});
}

CheckResult CheckWritable(const CheckFacts& facts) {
  const CheckId id = CheckId::kWritable;
  EvidenceRecord evidence{Text("path", platform::ToDisplay(facts.game_path))};
  if (facts.writable_error.ok()) {
    return Result(id, Verdict::kOk, CheckFinding::kWritable, std::move(evidence));
  }
  CheckResult result =
      Result(id, Verdict::kProblem, CheckFinding::kNotWritable, std::move(evidence));
  result.error = facts.writable_error;
  return result;
}

CheckResult CheckControlledFolderAccess(const CheckFacts& facts) {
  const CheckId id = CheckId::kControlledFolderAccess;
  if (!facts.windows) return NotThisSystem(id);
  const platform::SwitchState state = facts.controlled_folder_access;
  EvidenceRecord evidence{Text("setting", SwitchName(state))};
  if (state == platform::SwitchState::kUnknown) {
    return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, std::move(evidence));
  }
  if (state != platform::SwitchState::kOn) {
    return Result(id, Verdict::kOk, CheckFinding::kAccessOff, std::move(evidence));
  }
  // The folders it protects by default that a game is put in: the Desktop and Documents (also
  // when OneDrive holds them, as their own paths then say).
  for (const KnownFolder& folder : facts.known_folders) {
    const bool guarded =
        folder.kind == SpecialFolder::kDesktop || folder.kind == SpecialFolder::kDocuments;
    if (guarded && IsWithin(facts.game_path, folder.path, true)) {
      evidence.push_back(Text("folder", platform::ToDisplay(folder.path)));
      return Result(id, Verdict::kWarn, CheckFinding::kAccessOnProtected, std::move(evidence));
    }
  }
  return Result(id, Verdict::kOk, CheckFinding::kAccessOnElsewhere, std::move(evidence));
}

CheckResult CheckLongPaths(const CheckFacts& facts) {
  const CheckId id = CheckId::kLongPaths;
  if (!facts.longest_path) return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  const std::uint64_t units = facts.longest_path->size();
  EvidenceRecord evidence{Number("longest_units", units),
                          Text("longest_path", platform::ToDisplay(*facts.longest_path)),
                          Number("limit_units", facts.path_limit),
                          Flag("walk_complete", facts.walk_complete)};
  if (facts.windows) evidence.push_back(Text("long_paths_setting", SwitchName(facts.long_paths)));
  // Elsewhere the figure is only shown: Wine maps the game's paths to the host's, whose limit
  // (PATH_MAX) a game folder does not reach.
  if (!facts.windows || units <= facts.path_limit) {
    return Result(id, Verdict::kOk, CheckFinding::kPathsShort, std::move(evidence));
  }
  // The setting serves only programs whose manifest declares them long-path aware, which the
  // game's engine does not; it is still worth knowing.
  if (facts.long_paths == platform::SwitchState::kOn) {
    return Result(id, Verdict::kWarn, CheckFinding::kPathsLongEnabled, std::move(evidence));
  }
  return Result(id, Verdict::kProblem, CheckFinding::kPathsLongDisabled, std::move(evidence));
}

CheckResult CheckOs(const CheckFacts& facts) {
  const CheckId id = CheckId::kOs;
  const platform::OsFacts& os = facts.os;
  if (os.name.empty() || os.version.empty()) {
    return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  }
  EvidenceRecord evidence{Text("name", os.name), Text("version", os.version)};
  if (!os.edition.empty()) evidence.push_back(Text("edition", os.edition));
  if (!os.machine.empty()) evidence.push_back(Text("machine", os.machine));
  if (os.system_bits != 0) evidence.push_back(Number("system_bits", os.system_bits));
  evidence.push_back(Number("program_bits", os.program_bits));
  unsigned major = 0;
  unsigned minor = 0;
  const bool parsed = std::sscanf(os.version.c_str(), "%u.%u", &major, &minor) == 2;
  if (facts.windows && parsed && (major < 6 || (major == 6 && minor < 1))) {
    return Result(id, Verdict::kProblem, CheckFinding::kOldWindows, std::move(evidence));
  }
  return Result(id, Verdict::kOk, CheckFinding::kSupportedSystem, std::move(evidence));
}

CheckResult CheckGpu(const CheckFacts& facts) {
  const CheckId id = CheckId::kGpu;
  if (!facts.gpus || facts.gpus->empty()) {
    return Result(id, Verdict::kUnknown, CheckFinding::kNoFact, {});
  }
  Evidence adapters{"adapters", {}};
  adapters.value.kind = EvidenceValue::Kind::kRecords;
  bool vendor_driver = false;
  for (const platform::GpuAdapter& gpu : *facts.gpus) {
    EvidenceRecord record{Text("name", gpu.name)};
    for (const auto& [key, value] :
         {std::pair{"vendor_id", &gpu.vendor_id}, std::pair{"device_id", &gpu.device_id},
          std::pair{"driver", &gpu.driver}, std::pair{"driver_version", &gpu.driver_version},
          std::pair{"driver_date", &gpu.driver_date}}) {
      if (!value->empty()) record.push_back(Text(key, *value));
    }
    adapters.value.records.push_back(std::move(record));
    if (gpu.name != "Microsoft Basic Display Adapter") vendor_driver = true;
  }
  if (facts.windows && !vendor_driver) {
    return Result(id, Verdict::kWarn, CheckFinding::kBasicDisplayDriver, {std::move(adapters)});
  }
  return Result(id, Verdict::kOk, CheckFinding::kAdaptersFound, {std::move(adapters)});
}

std::vector<CheckResult> RunSystemChecks(const CheckFacts& facts) {
  return {CheckFreeSpace(facts),
          CheckPathCharacters(facts),
          CheckProfileCharacters(facts),
          CheckSpecialFolder(facts),
          CheckWritable(facts),
          CheckControlledFolderAccess(facts),
          CheckLongPaths(facts),
          CheckOs(facts),
          CheckGpu(facts)};
}

bool AnyProblem(const std::vector<CheckResult>& results) {
  return std::any_of(results.begin(), results.end(),
                     [](const CheckResult& result) { return result.verdict == Verdict::kProblem; });
}

}  // namespace diagnose
