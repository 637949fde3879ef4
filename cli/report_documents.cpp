// The bundle's reports, indented as the single-object outputs print them; the analysis one record
// a line, as analyse --json prints it.
#include "cli/report_documents.h"

#include "cli/command_json.h"
#include "cli/json.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"

std::string ReportJson::Verification(const verify::Verification& verification) const {
  return IndentedJson(VerificationJson(verification)) + "\n";
}

std::string ReportJson::Identification(const verify::Identification& identification) const {
  return IndentedJson(IdentificationJson(identification)) + "\n";
}

std::string ReportJson::SystemCheck(const std::vector<diagnose::CheckResult>& results) const {
  return IndentedJson(SystemCheckJson(m_game, results)) + "\n";
}

std::string ReportJson::LogAnalysis(const diagnose::AnalysedGameLog& analysed) const {
  return CompactJson(
             LogAnalysisJson(platform::ToDisplay(analysed.log.path), analysed.result, nullptr)) +
         "\n";
}
