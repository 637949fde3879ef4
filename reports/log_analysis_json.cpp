// A log's analysis as JSON: the machine's facts, the crash line, each finding with its advice, and
// why the log could not be read (whole).
#include "reports/log_analysis_json.h"

#include <optional>

#include "resources/diagnose_texts.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace {

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json SystemJson(const diagnose::SystemFacts& facts) {
  Json vendor = nullptr;
  if (facts.gpu_vendor) vendor = diagnose::VendorId(*facts.gpu_vendor);
  return {{"gpu", OrNull(facts.gpu)},
          {"gpu_vendor", vendor},
          {"integrated_gpu", OrNull(facts.integrated_gpu)},
          {"os", OrNull(facts.os)},
          {"engine", OrNull(facts.engine)},
          {"bits", OrNull(facts.bits)}};
}

Json ReportJson(const std::string& log_name, const diagnose::Analysis& analysis, const Json& verify,
                const platform::Error& error, texts::AdviceForm form) {
  Json findings = Json::array();
  for (const diagnose::FindingReport& finding : analysis.findings) {
    findings.push_back({{"id", finding.rule->id},
                        {"line", finding.line},
                        {"count", finding.count},
                        {"text", texts::Utf8(texts::AdviceText(finding.rule->finding, form))}});
  }
  Json crash = nullptr;
  if (analysis.crash_line) crash = {{"line", *analysis.crash_line}};
  return {{"log", log_name},
          {"lines", analysis.lines},
          {"bytes", analysis.bytes},
          {"system", SystemJson(analysis.system)},
          {"crash", crash},
          {"findings", findings},
          {"verify", verify},
          {"error", error.ok() ? Json(nullptr) : Json(texts::Reason(error))}};
}

// The record of a log that could not be opened: the verification is not lost with it.
Json UnreadableJson(const std::string& log_name, const Json& verify, const platform::Error& error) {
  return {{"log", log_name},  {"lines", nullptr},
          {"bytes", nullptr}, {"system", nullptr},
          {"crash", nullptr}, {"findings", Json::array()},
          {"verify", verify}, {"error", texts::Reason(error)}};
}

}  // namespace

Json LogAnalysisJson(const std::string& log_name, const diagnose::AnalysisResult& result,
                     const Json& verify, texts::AdviceForm form) {
  if (!result.opened) return UnreadableJson(log_name, verify, result.error);
  return ReportJson(log_name, result.analysis, verify,
                    result.read_error ? result.error : platform::Error(), form);
}
