// The words for a crash log's findings, from the text table.
#include "resources/diagnose_texts.h"

#include <cerrno>
#include <cstdio>

#include "archive/byte_source.h"
#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/release.h"

namespace texts {
namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

}  // namespace

const wchar_t* FindingText(diagnose::Finding finding) {
  switch (finding) {
    case diagnose::Finding::kXp:
      return kAdviceXp;
    case diagnose::Finding::kWin32:
      return kAdvice32Bit;
    case diagnose::Finding::kPatch:
      return kAdvicePatch;
    case diagnose::Finding::kVideo:
      return kAdviceVideo;
    case diagnose::Finding::kIntegratedGpu:
      return kAdviceGraphics;
    case diagnose::Finding::kOutOfMemory:
      return kAdviceOutOfMemory;
    case diagnose::Finding::kImpossibleAllocation:
      return kAdviceImpossibleAllocation;
    case diagnose::Finding::kDeviceRemoved:
      return kAdviceDeviceRemoved;
    case diagnose::Finding::kMissingDataFolder:
      return kAdviceMissingDataFolder;
    case diagnose::Finding::kMissingPlugin:
      return kAdviceMissingPlugin;
    case diagnose::Finding::kPluginFailedGameRan:
      return kAdvicePluginFailedGameRan;
    case diagnose::Finding::kMissingScript:
      return kAdviceMissingScript;
    case diagnose::Finding::kExceptionStorm:
      return kAdviceExceptionStorm;
    case diagnose::Finding::kCrash:
      break;
  }
  return kAdviceCrash;
}

const char* VendorText(diagnose::GpuVendor vendor) {
  switch (vendor) {
    case diagnose::GpuVendor::kIntel:
      return kAnalyseVendorIntel;
    case diagnose::GpuVendor::kNvidia:
      return kAnalyseVendorNvidia;
    case diagnose::GpuVendor::kAmd:
      return kAnalyseVendorAmd;
    case diagnose::GpuVendor::kOther:
      break;
  }
  return kAnalyseVendorOther;
}

std::string AnalyseGpuLine(const diagnose::SystemFacts& facts) {
  const char* vendor = facts.gpu_vendor ? VendorText(*facts.gpu_vendor) : kAnalyseUnknown;
  const char* kind = !facts.integrated_gpu   ? kAnalyseUnknown
                     : *facts.integrated_gpu ? kAnalyseIntegrated
                                             : kAnalyseDiscrete;
  // The log's own words: escaped, so that a log cannot drive the terminal.
  return Fill(kAnalyseGpu, {{"gpu", Printable(facts.gpu.value_or(kAnalyseUnknown))},
                            {"vendor", vendor},
                            {"kind", kind}});
}

std::string AnalyseSystemLine(const diagnose::SystemFacts& facts) {
  const std::string bits =
      facts.bits ? Fill(kAnalyseBits, {{"bits", Number(static_cast<std::uint64_t>(*facts.bits))}})
                 : std::string(kAnalyseUnknown);
  // A fact the log gave empty reads as unknown, never as a blank between the commas.
  const auto shown = [](const std::optional<std::string>& fact) {
    return Printable(fact && !fact->empty() ? *fact : std::string(kAnalyseUnknown));
  };
  return Fill(kAnalyseSystem,
              {{"os", shown(facts.os)}, {"bits", bits}, {"engine", shown(facts.engine)}});
}

std::string AnalyseFindingLine(const diagnose::FindingReport& finding, AdviceForm form) {
  return Fill(kAnalyseFinding, {{"id", finding.rule->id},
                                {"count", Number(finding.count)},
                                {"line", Number(finding.line)},
                                {"text", Utf8(AdviceText(finding.rule->finding, form))}});
}

std::string AnalyseCrashLine(std::uint64_t line) {
  return Fill(kAnalyseCrash, {{"line", Number(line)}});
}

}  // namespace texts
