// The support bundle's reports as the command line's JSON: each file exactly what its own command
// prints with --json (verify, verify --identify, check, analyse), so that one reader reads both.
// The assistant's 导出诊断包 writes its bundle with these too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bundle/support_report.h"

class ReportJson : public bundle::ReportDocuments {
 public:
  // game: the game folder as the user gave it (check.json's "game"), UTF-8.
  explicit ReportJson(std::string game) : m_game(std::move(game)) {}

  std::string Verification(const verify::Verification& verification) const override;
  std::string Identification(const verify::Identification& identification) const override;
  std::string SystemCheck(const std::vector<diagnose::CheckResult>& results) const override;
  std::string LogAnalysis(const diagnose::AnalysedGameLog& analysed) const override;

 private:
  std::string m_game;
};
