// The words of analyse --summary: the totals over many logs as labelled rows, for the command line
// to align.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/log_summary.h"

namespace texts {

// One row of the summary: a heading (no count) or a label and its count of logs, indented under
// the heading before it when indented.
struct SummaryRow {
  std::string label;
  std::optional<std::uint64_t> count;
  bool indented = false;
};

// "== 汇总：N 个日志".
std::string SummaryHeading(const diagnose::LogSummary& summary);

// The rows, in this order: logs analysed, unreadable, read in part, with a crash; the findings in
// the order of the rules; the GPU vendors; integrated GPUs; the engine versions in version order.
// The first four and the integrated GPUs always show; under a heading only counts above 0, the
// logs that did not say last, and a heading with no row under it is left out. Engine versions
// are the logs' own words, made Printable.
std::vector<SummaryRow> SummaryRows(const diagnose::LogSummary& summary);

}  // namespace texts
