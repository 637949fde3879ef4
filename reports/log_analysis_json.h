// One log's analysis as analyse --json writes it: the command's records and the support bundle's
// analysis.jsonl.
#pragma once

#include <string>

#include "diagnose/analysis.h"
#include "reports/json.h"
#include "resources/reply_texts.h"

// One log's record as analyse --json prints it, its keys in this order: log, lines, bytes,
// system (gpu, gpu_vendor, integrated_gpu, os, engine, bits), crash, findings (id, line, count,
// text), verify (verify being its value: null without --verify), error. A log that could not be
// opened gets the record of one unread. The findings' "text" is the advice in the form asked for
// (--for-player-reply: kReply).
Json LogAnalysisJson(const std::string& log_name, const diagnose::AnalysisResult& result,
                     const Json& verify, texts::AdviceForm form = texts::AdviceForm::kWhole);
