// Totals over the analyses of many logs.
#include "diagnose/log_summary.h"

#include <cctype>
#include <string_view>

namespace diagnose {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The run of digits at the front of text, without its leading zeros (one zero is kept).
std::string_view SignificantDigits(std::string_view digits) {
  std::size_t zeros = 0;
  while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
  return digits.substr(zeros);
}

// <0, 0 or >0 as the number in left is smaller, equal or larger; neither holds more than digits.
int CompareNumbers(std::string_view left, std::string_view right) {
  left = SignificantDigits(left);
  right = SignificantDigits(right);
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return left.compare(right);
}

std::size_t DigitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
}

// gpu_vendors is indexed by the vendor's value: kGpuVendors lists them in that order.
constexpr bool VendorsInEnumOrder() {
  for (std::size_t i = 0; i < kGpuVendors.size(); ++i) {
    if (static_cast<std::size_t>(kGpuVendors[i]) != i) return false;
  }
  return true;
}
static_assert(VendorsInEnumOrder());

}  // namespace

bool VersionOrder::operator()(const std::string& left, const std::string& right) const {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    if (IsDigit(left[l]) && IsDigit(right[r])) {
      const std::size_t left_digits = DigitRun(left, l);
      const std::size_t right_digits = DigitRun(right, r);
      const int order = CompareNumbers(std::string_view(left).substr(l, left_digits),
                                       std::string_view(right).substr(r, right_digits));
      if (order != 0) return order < 0;
      l += left_digits;
      r += right_digits;
      continue;
    }
    if (left[l] != right[r]) {
      return static_cast<unsigned char>(left[l]) < static_cast<unsigned char>(right[r]);
    }
    ++l;
    ++r;
  }
  if (l < left.size() || r < right.size()) return r < right.size();
  // Equal as versions ("01" and "1"): the plain text decides, so that the order stays strict.
  return left < right;
}

void LogSummary::Add(const AnalysisResult& result) {
  if (!result.opened) {
    ++unreadable;
    return;
  }
  ++analysed;
  if (result.read_error) ++read_in_part;
  const Analysis& analysis = result.analysis;
  if (analysis.crash_line) ++crashes;
  for (const FindingReport& finding : analysis.findings) {
    ++findings[static_cast<std::size_t>(finding.rule - kAnalysisRules.data())];
  }
  const SystemFacts& system = analysis.system;
  if (system.gpu_vendor) {
    ++gpu_vendors[static_cast<std::size_t>(*system.gpu_vendor)];
  } else {
    ++no_gpu;
  }
  if (system.integrated_gpu.value_or(false)) ++integrated_gpus;
  if (system.engine) {
    ++engines[*system.engine];
  } else {
    ++no_engine;
  }
}

std::uint64_t LogSummary::LogsWith(const AnalysisRule& rule) const {
  return findings[static_cast<std::size_t>(&rule - kAnalysisRules.data())];
}

std::uint64_t LogSummary::LogsWith(GpuVendor vendor) const {
  return gpu_vendors[static_cast<std::size_t>(vendor)];
}

}  // namespace diagnose
