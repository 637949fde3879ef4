// The words for a crash log's findings: the advice for each, and analyse's lines (the GPU, the
// system, a finding, the crash).
#pragma once

#include <cstdint>
#include <string>

#include "diagnose/analysis.h"
#include "diagnose/finding.h"
#include "resources/reply_texts.h"

namespace texts {

// The advice for a finding of a crash log, from the classic diagnosis or the analysis alike.
const wchar_t* FindingText(diagnose::Finding finding);

// analyse's lines: the GPU, the system, one finding, the crash. What the log itself says (the GPU,
// the system, the engine) is made Printable.
std::string AnalyseGpuLine(const diagnose::SystemFacts& facts);
std::string AnalyseSystemLine(const diagnose::SystemFacts& facts);
// The finding's advice in the form asked for (reply_texts.h).
std::string AnalyseFindingLine(const diagnose::FindingReport& finding,
                               AdviceForm form = AdviceForm::kWhole);
std::string AnalyseCrashLine(std::uint64_t line);
// A GPU vendor's name, as analyse shows it.
const char* VendorText(diagnose::GpuVendor vendor);

}  // namespace texts
