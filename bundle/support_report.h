// What a support bundle holds, gathered once for every front end: the verification (the marker
// left alone), the closest release when that leaves the release in doubt, the system check, the
// analysis of the game's logs and the logs themselves. The core gathers outcomes; how each report
// is written into the bundle (the command line's JSON) is the caller's, through ReportDocuments.
#pragma once

#include <string>
#include <vector>

#include "bundle/support_bundle.h"
#include "diagnose/game_logs.h"
#include "diagnose/system_check.h"
#include "verify/catalogue_search.h"
#include "verify/identify.h"
#include "verify/installation.h"

namespace bundle {

// The bundle's reports as the caller words them, each a whole file of the bundle.
class ReportDocuments {
 public:
  virtual ~ReportDocuments() = default;
  virtual std::string Verification(const verify::Verification& verification) const = 0;
  virtual std::string Identification(const verify::Identification& identification) const = 0;
  virtual std::string SystemCheck(const std::vector<diagnose::CheckResult>& results) const = 0;
  // One log's analysis, one line of analysis.json (its line feed included).
  virtual std::string LogAnalysis(const diagnose::AnalysedGameLog& analysed) const = 0;
};

// What the gathering is doing, for a progress line.
enum class ReportStep { kVerifying, kIdentifying, kChecking, kReadingLogs };

// Hears the steps as they begin, and the verification's and identification's files and bytes
// (verify::VerifyObserver); KeepChecking returning false stops the gathering (a window's cancel).
class ReportObserver : public verify::VerifyObserver {
 public:
  virtual void OnStep(ReportStep /*step*/) {}
};

struct ReportSources {
  platform::NativePath game;
  verify::CatalogueSearch catalogues;
  verify::VersionTable versions;
  unsigned workers = 1;  // threads reading the game's files
};

// The bundle's files in this order: verification.json, identification.json (when the
// verification found anything wrong or the marker is not a regular file), check.json,
// analysis.json (the newest log first), then the logs that are there as logs/output_log.txt,
// logs/Player.log, logs/Player-prev.log.
struct GatheredReport {
  std::vector<BundleDocument> documents;
  std::vector<BundleLog> logs;
  bool stopped = false;  // the observer stopped it: the reports are incomplete, nothing to write
};

// Gathers the reports for sources.game (an existing folder). Nothing is written into the game
// folder. observer may be null.
GatheredReport GatherReport(const ReportSources& sources, const ReportDocuments& documents,
                            ReportObserver* observer);

// Whether the closest release is worth a report: the verification found something wrong, or the
// release marker is missing or no regular file.
bool NeedsIdentification(const verify::Verification& verification);

// The names of the bundle's files.
inline constexpr const char* kVerificationName = "verification.json";
inline constexpr const char* kIdentificationName = "identification.json";
inline constexpr const char* kCheckName = "check.json";
inline constexpr const char* kAnalysisName = "analysis.json";
std::string BundleLogName(diagnose::GameLogKind kind);

}  // namespace bundle
