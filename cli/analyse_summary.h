// analyse --summary's output: the totals over every log analysed, as aligned text or as one JSON
// object.
#pragma once

#include <string>
#include <vector>

#include "diagnose/log_summary.h"
#include "reports/json.h"

// {"summary": {...}}: the one object of analyse --json --summary that has a "summary" key, so that
// a script reading the JSON lines tells it from the logs' records. Keys and order as
// docs/analyse.md documents them.
// passed_over is its last key: the files of mailed folders and archives that were not read.
Json SummaryJson(const diagnose::LogSummary& summary, Json passed_over = Json::array());

// The text: the heading, then one line per row, the counts right-aligned in one column.
std::vector<std::string> SummaryTextLines(const diagnose::LogSummary& summary);
