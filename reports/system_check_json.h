// The system check as check --json writes it: the command's output and the support bundle's
// check.json.
#pragma once

#include <string>
#include <vector>

#include "diagnose/system_check.h"
#include "reports/json.h"

// check --json's object for the game directory as given: checks (id, verdict, evidence, advice),
// tool_version, game, problem.
Json SystemCheckJson(const std::string& game, const std::vector<diagnose::CheckResult>& results);

// A check's evidence as its "evidence" object, with the system's reason ("error") where the check
// has one; check's text report prints the same.
Json CheckEvidenceJson(const diagnose::CheckResult& result);
