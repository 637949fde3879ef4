// analyse --summary's output: the counts come from the core, the words from the text table; here
// they are laid out.
#include "cli/analyse_summary.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "cli/display_width.h"
#include "resources/log_summary_texts.h"

namespace {

constexpr std::size_t kIndent = 2;  // a row under a heading
constexpr std::size_t kGap = 2;     // at least this between the longest label and its count

Json FindingsJson(const diagnose::LogSummary& summary) {
  Json findings = Json::object();
  for (const diagnose::AnalysisRule& rule : diagnose::kAnalysisRules) {
    findings[rule.id] = summary.LogsWith(rule);
  }
  return findings;
}

Json VendorsJson(const diagnose::LogSummary& summary) {
  Json vendors = Json::object();
  for (const diagnose::GpuVendor vendor : diagnose::kGpuVendors) {
    vendors[diagnose::VendorId(vendor)] = summary.LogsWith(vendor);
  }
  return vendors;
}

Json EnginesJson(const diagnose::LogSummary& summary) {
  Json engines = Json::object();
  for (const auto& [engine, count] : summary.engines) engines[engine] = count;
  return engines;
}

std::size_t LabelColumns(const texts::SummaryRow& row) {
  return (row.indented ? kIndent : 0) + DisplayWidth(row.label);
}

}  // namespace

Json SummaryJson(const diagnose::LogSummary& summary, Json passed_over) {
  return {{"summary",
           {{"logs", summary.logs()},
            {"analysed", summary.analysed},
            {"unreadable", summary.unreadable},
            {"read_in_part", summary.read_in_part},
            {"crashes", summary.crashes},
            {"findings", FindingsJson(summary)},
            {"gpu_vendors", VendorsJson(summary)},
            {"no_gpu", summary.no_gpu},
            {"integrated_gpus", summary.integrated_gpus},
            {"engines", EnginesJson(summary)},
            {"no_engine", summary.no_engine},
            {"passed_over", std::move(passed_over)}}}};
}

std::vector<std::string> SummaryTextLines(const diagnose::LogSummary& summary) {
  const std::vector<texts::SummaryRow> rows = texts::SummaryRows(summary);
  std::size_t label_columns = 0;
  std::size_t count_digits = 0;
  for (const texts::SummaryRow& row : rows) {
    if (!row.count) continue;
    label_columns = std::max(label_columns, LabelColumns(row));
    count_digits = std::max(count_digits, std::to_string(*row.count).size());
  }
  std::vector<std::string> lines = {texts::SummaryHeading(summary)};
  for (const texts::SummaryRow& row : rows) {
    std::string line(row.indented ? kIndent : 0, ' ');
    line += row.label;
    if (row.count) {
      const std::string count = std::to_string(*row.count);
      line.append(label_columns - LabelColumns(row) + kGap + count_digits - count.size(), ' ');
      line += count;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}
