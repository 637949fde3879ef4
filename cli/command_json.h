// The JSON objects of commands that report gathers into one bundle, each exactly as its own
// command prints it with --json.
#pragma once

#include <string>
#include <vector>

#include "cli/json.h"
#include "diagnose/analysis.h"
#include "diagnose/system_check.h"
#include "resources/reply_texts.h"
#include "verify/identify.h"

// verify --identify --json's object (identify_command.cpp).
Json IdentificationJson(const verify::Identification& result);

// check --json's object for the game directory as given (check_command.cpp).
Json SystemCheckJson(const std::string& game, const std::vector<diagnose::CheckResult>& results);

// One log's record as analyse --json prints it, verify being its "verify" value (null without
// --verify); a log that could not be opened gets the record of one unread (analyse_command.cpp).
// The findings' "text" is the advice in the form asked for (--for-player-reply: kReply).
Json LogAnalysisJson(const std::string& log_name, const diagnose::AnalysisResult& result,
                     const Json& verify, texts::AdviceForm form = texts::AdviceForm::kWhole);
