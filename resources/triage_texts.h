// The words of analyse's desk views: a support bundle's state beside its logs' findings, the
// triage's one row per input, and its crash groups.
#pragma once

#include <optional>
#include <string>

#include "bundle/bundle_reading.h"
#include "diagnose/crash_signature.h"

namespace texts {

// "支持包：mail/b.zip（工具 1.4.0，2026-12-31T05:00:00Z）".
std::string BundleHeading(const std::string& bundle, const bundle::BundleReading& reading);
// "安装校验：版本 1.0.7，12 个文件：9 个完好，2 个损坏，1 个缺失", or why it could not be checked;
// empty when the bundle holds no verification.
std::string BundleVerificationLine(const bundle::BundleReading& reading);
// "检查未通过：long_paths（warning），runtimes（problem）", "检查：全部通过", or empty without
// check.json.
std::string BundleChecksLine(const bundle::BundleReading& reading);
// Why a bundle is damaged: "manifest.json is longer than 16 MiB, more than any real bundle's".
std::string BundleDamageReason(const bundle::BundleReading& reading);
// The stable id of a damage for JSON: "too_large", ...; nullopt for kNone.
std::optional<std::string> BundleDamageId(bundle::BundleDamage damage);
// "tavrin-doctor-cli: mail/b.zip: damaged support bundle: REASON".
std::string DamagedBundleLine(const std::string& bundle, const bundle::BundleReading& reading);

// A crash signature in one line, the log's own words made Printable:
// "NullReferenceException at Foo.Bar () / Foo.Baz ()", "SIGSEGV in steamclient.so at ...",
// "原生崩溃 in UnityPlayer at UnityPlayer!UnityMain / ...".
std::string CrashSignatureText(const diagnose::CrashSignature& signature);
// The same for JSON: "native crash" in place of the words, nothing escaped (JSON escapes what it
// must).
std::string CrashSignatureJsonText(const diagnose::CrashSignature& signature);

// The verification state of a row: "1.0.7：9/12 完好，2 损坏，1 缺失", "未校验".
std::string TriageVerificationText(const std::optional<std::string>& release, std::uint64_t files,
                                   std::uint64_t whole, std::uint64_t broken,
                                   std::uint64_t missing);

// Headings and fixed words of the triage.
inline constexpr const char* kTriageHeading = "== 逐个输入：{inputs} 个";
inline constexpr const char* kTriageGroupsHeading = "== 崩溃分组：{groups} 种";
inline constexpr const char* kTriageNone = "-";
inline constexpr const char* kTriageNoCrash = "无崩溃";
inline constexpr const char* kTriagePassedOver = "跳过：{reason}";
inline constexpr const char* kTriageUnreadable = "无法读取：{reason}";
inline constexpr const char* kTriageSeparator = " | ";

}  // namespace texts
