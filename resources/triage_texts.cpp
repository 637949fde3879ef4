// The words of a bundle's state, of the triage's rows and of crash signatures.
#include "resources/triage_texts.h"

#include <string_view>

#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

constexpr const char* kBundleHeadingText = "支持包：{bundle}（工具 {tool}，{time}）";
constexpr const char* kBundleVerification =
    "安装校验：版本 {release}，{files} 个文件：{whole} 个完好，{broken} 个损坏，{missing} 个缺失";
constexpr const char* kBundleNotChecked = "安装校验：未能校验（{error}）";
constexpr const char* kBundleChecksNotOk = "检查未通过：{list}";
constexpr const char* kBundleChecksOk = "检查：全部通过（{checks} 项）";
constexpr const char* kBundleCheck = "{id}（{verdict}）";
constexpr const char* kDamagedBundle =
    "tavrin-doctor-cli: {bundle}: damaged support bundle: {reason}";
constexpr const char* kNativeCrash = "原生崩溃";
constexpr const char* kNativeCrashId = "native crash";  // JSON's, the same in every language
constexpr const char* kTriageVerification =
    "{release}：{whole}/{files} 完好，{broken} 损坏，{missing} 缺失";
constexpr const char* kTriageNotVerified = "未校验";

// native_words: what a native crash whose handler named no signal is called.
std::string Joined(const diagnose::CrashSignature& signature, const char* native_words) {
  std::string frames;
  for (const std::string& frame : signature.frames) {
    if (!frames.empty()) frames += " / ";
    frames += frame;
  }
  std::string text;
  if (signature.kind == diagnose::CrashKind::kManaged) {
    text = signature.cause;
  } else {
    text = signature.cause.empty() ? native_words : signature.cause;
    if (!signature.module.empty()) text += " in " + signature.module;
  }
  if (!frames.empty()) text += " at " + frames;
  return text;
}

}  // namespace

std::string BundleHeading(const std::string& bundle, const bundle::BundleReading& reading) {
  return Fill(kBundleHeadingText, {{"bundle", Printable(bundle)},
                                   {"tool", Printable(reading.tool_version)},
                                   {"time", Printable(reading.time)}});
}

std::string BundleVerificationLine(const bundle::BundleReading& reading) {
  if (!reading.verification) return {};
  const bundle::BundleVerification& v = *reading.verification;
  if (v.error) return Fill(kBundleNotChecked, {{"error", Printable(*v.error)}});
  return Fill(kBundleVerification, {{"release", Printable(v.release.value_or(kAnalyseUnknown))},
                                    {"files", std::to_string(v.files)},
                                    {"whole", std::to_string(v.whole())},
                                    {"broken", std::to_string(v.broken())},
                                    {"missing", std::to_string(v.missing)}});
}

std::string BundleChecksLine(const bundle::BundleReading& reading) {
  if (!reading.has_checks) return {};
  if (reading.checks_not_ok.empty()) {
    return Fill(kBundleChecksOk, {{"checks", std::to_string(reading.checks)}});
  }
  std::string list;
  for (const bundle::BundleCheck& check : reading.checks_not_ok) {
    if (!list.empty()) list += "，";
    list +=
        Fill(kBundleCheck, {{"id", Printable(check.id)}, {"verdict", Printable(check.verdict)}});
  }
  return Fill(kBundleChecksNotOk, {{"list", list}});
}

std::string BundleDamageReason(const bundle::BundleReading& reading) {
  const std::string& document = reading.damaged_document;
  switch (reading.damage) {
    case bundle::BundleDamage::kNone:
      return {};
    case bundle::BundleDamage::kUnreadable:
      return document + " could not be read: " + Reason(reading.error);
    case bundle::BundleDamage::kOverlapping:
      return document + "'s data overlaps another entry's (as in a zip bomb): not read";
    case bundle::BundleDamage::kNotJson:
      return document + " is not JSON of its kind (cut, or not written by this tool)";
    case bundle::BundleDamage::kTooLarge:
      return document + " is longer than 16 MiB, more than any real bundle's: read no further";
    case bundle::BundleDamage::kTooDeep:
      return document + " is nested more than 32 levels deep, more than any real bundle's";
    case bundle::BundleDamage::kTooLongToken:
      break;
  }
  return document + " holds a string or number longer than 64 KiB, more than any real bundle's";
}

std::optional<std::string> BundleDamageId(bundle::BundleDamage damage) {
  switch (damage) {
    case bundle::BundleDamage::kNone:
      return std::nullopt;
    case bundle::BundleDamage::kUnreadable:
      return "unreadable";
    case bundle::BundleDamage::kOverlapping:
      return "overlapping";
    case bundle::BundleDamage::kNotJson:
      return "not_json";
    case bundle::BundleDamage::kTooLarge:
      return "too_large";
    case bundle::BundleDamage::kTooDeep:
      return "too_deep";
    case bundle::BundleDamage::kTooLongToken:
      break;
  }
  return "too_long_token";
}

std::string DamagedBundleLine(const std::string& bundle, const bundle::BundleReading& reading) {
  return Fill(kDamagedBundle,
              {{"bundle", Printable(bundle)}, {"reason", BundleDamageReason(reading)}});
}

std::string CrashSignatureText(const diagnose::CrashSignature& signature) {
  return Printable(Joined(signature, kNativeCrash));
}

std::string CrashSignatureJsonText(const diagnose::CrashSignature& signature) {
  return Joined(signature, kNativeCrashId);
}

std::string TriageVerificationText(const std::optional<std::string>& release, std::uint64_t files,
                                   std::uint64_t whole, std::uint64_t broken,
                                   std::uint64_t missing) {
  if (!release) return kTriageNotVerified;
  return Fill(kTriageVerification, {{"release", Printable(*release)},
                                    {"files", std::to_string(files)},
                                    {"whole", std::to_string(whole)},
                                    {"broken", std::to_string(broken)},
                                    {"missing", std::to_string(missing)}});
}

}  // namespace texts
