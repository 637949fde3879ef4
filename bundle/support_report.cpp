// The support bundle's reports gathered in the order a support desk reads them; each step is the
// same call the command of its name makes, and the game folder is only read.
#include "bundle/support_report.h"

#include "diagnose/system_check_facts.h"

namespace bundle {

namespace {

void Tell(ReportObserver* observer, ReportStep step) {
  if (observer != nullptr) observer->OnStep(step);
}

// verification.json and, when called for, identification.json; false when the observer stopped.
bool AddVerification(const ReportSources& sources, const ReportDocuments& documents,
                     ReportObserver* observer, GatheredReport* report) {
  Tell(observer, ReportStep::kVerifying);
  verify::VerifyOptions options;
  options.workers = sources.workers;
  options.measure_total = observer != nullptr;  // a progress bar needs the bytes to read
  options.marker_writing = verify::MarkerWriting::kLeave;
  const verify::Verification verification = verify::VerifyInstallation(
      sources.game, sources.catalogues, sources.versions, options, observer);
  if (verification.report.stopped) return false;
  report->documents.push_back({kVerificationName, documents.Verification(verification)});
  if (!NeedsIdentification(verification)) return true;
  Tell(observer, ReportStep::kIdentifying);
  verify::IdentifyOptions identify;
  identify.workers = sources.workers;
  identify.measure_total = options.measure_total;
  const verify::Identification identification = verify::IdentifyInstallation(
      sources.game, sources.catalogues, sources.versions, identify, observer);
  if (identification.stopped) return false;
  report->documents.push_back({kIdentificationName, documents.Identification(identification)});
  return true;
}

// analysis.json (one record a line, the newest log first) and the logs that are there.
void AddLogs(const ReportSources& sources, const ReportDocuments& documents,
             GatheredReport* report) {
  const diagnose::GameLogs logs = diagnose::ListGameLogs(sources.game);
  std::string records;
  for (const diagnose::AnalysedGameLog& analysed : diagnose::AnalyseGameLogs(logs)) {
    records += documents.LogAnalysis(analysed);
  }
  report->documents.push_back({kAnalysisName, records});
  for (const diagnose::GameLog& log : logs.logs) {
    if (log.exists) report->logs.push_back({BundleLogName(log.kind), log.path});
  }
}

}  // namespace

bool NeedsIdentification(const verify::Verification& verification) {
  return !verification.ok() || verification.marker_path.empty() ||
         platform::KindOf(verification.marker_path) != platform::PathKind::kRegular;
}

std::string BundleLogName(diagnose::GameLogKind kind) {
  switch (kind) {
    case diagnose::GameLogKind::kOutputLog:
      return "logs/output_log.txt";
    case diagnose::GameLogKind::kPlayerLog:
      return "logs/Player.log";
    case diagnose::GameLogKind::kPreviousPlayerLog:
      break;
  }
  return "logs/Player-prev.log";
}

GatheredReport GatherReport(const ReportSources& sources, const ReportDocuments& documents,
                            ReportObserver* observer) {
  GatheredReport report;
  if (!AddVerification(sources, documents, observer, &report)) {
    report.stopped = true;
    return report;
  }
  Tell(observer, ReportStep::kChecking);
  report.documents.push_back(
      {kCheckName, documents.SystemCheck(diagnose::RunSystemChecks(
                       diagnose::GatherCheckFacts(sources.game, sources.catalogues)))});
  Tell(observer, ReportStep::kReadingLogs);
  AddLogs(sources, documents, &report);
  return report;
}

}  // namespace bundle
