// The bundle's reports, indented as the single-object outputs print them; the analysis one record
// a line, as analyse --json prints it.
#include "reports/report_documents.h"

#include "platform/path_text.h"
#include "reports/identification_json.h"
#include "reports/json.h"
#include "reports/log_analysis_json.h"
#include "reports/system_check_json.h"
#include "reports/verification_json.h"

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
