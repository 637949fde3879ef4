// The words of analyse --summary.
#include "resources/log_summary_texts.h"

#include <utility>

#include "resources/diagnose_texts.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

// A heading and its rows, or nothing when it has none.
void AddSection(const char* heading, std::vector<SummaryRow> rows, std::vector<SummaryRow>* out) {
  if (rows.empty()) return;
  out->push_back({heading, std::nullopt, false});
  for (SummaryRow& row : rows) {
    row.indented = true;
    out->push_back(std::move(row));
  }
}

// A row under a heading, when its count is above 0.
void AddCount(std::string label, std::uint64_t count, std::vector<SummaryRow>* rows) {
  if (count > 0) rows->push_back({std::move(label), count, true});
}

std::vector<SummaryRow> FindingRows(const diagnose::LogSummary& summary) {
  std::vector<SummaryRow> rows;
  for (const diagnose::AnalysisRule& rule : diagnose::kAnalysisRules) {
    AddCount(rule.id, summary.LogsWith(rule), &rows);
  }
  return rows;
}

std::vector<SummaryRow> VendorRows(const diagnose::LogSummary& summary) {
  std::vector<SummaryRow> rows;
  for (const diagnose::GpuVendor vendor : diagnose::kGpuVendors) {
    AddCount(VendorText(vendor), summary.LogsWith(vendor), &rows);
  }
  AddCount(kAnalyseUnknown, summary.no_gpu, &rows);
  return rows;
}

std::vector<SummaryRow> EngineRows(const diagnose::LogSummary& summary) {
  std::vector<SummaryRow> rows;
  for (const auto& [engine, count] : summary.engines) AddCount(Printable(engine), count, &rows);
  AddCount(kAnalyseUnknown, summary.no_engine, &rows);
  return rows;
}

}  // namespace

std::string SummaryHeading(const diagnose::LogSummary& summary) {
  return Fill(kSummaryHeading, {{"logs", std::to_string(summary.logs())}});
}

std::vector<SummaryRow> SummaryRows(const diagnose::LogSummary& summary) {
  std::vector<SummaryRow> rows = {{kSummaryAnalysed, summary.analysed, false},
                                  {kSummaryUnreadable, summary.unreadable, false},
                                  {kSummaryReadInPart, summary.read_in_part, false},
                                  {kSummaryCrashes, summary.crashes, false}};
  AddSection(kSummaryFindings, FindingRows(summary), &rows);
  AddSection(kSummaryGpuVendors, VendorRows(summary), &rows);
  rows.push_back({kSummaryIntegrated, summary.integrated_gpus, false});
  AddSection(kSummaryEngines, EngineRows(summary), &rows);
  return rows;
}

}  // namespace texts
