// verify GAME_DIR --identify [--catalogues DIR] [--json]: the release an installation is closest
// to, scored against every release catalogue.
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "cli/verify_command.h"
#include "cli/verify_progress.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "reports/identification_json.h"
#include "reports/json.h"
#include "resources/catalogue_choice_texts.h"
#include "resources/outcome_texts.h"
#include "resources/verify_texts.h"
#include "verify/catalogue_search.h"
#include "verify/identify.h"
#include "verify/release.h"

namespace {

// The catalogues passed over, skipped and scored on standard error; then a line per release, the
// closest and what was read, or why nothing could be scored.
void PrintIdentificationText(const verify::Identification& result, double seconds) {
  PrintPassedOver(result.catalogues_passed_over);
  for (const verify::SkippedCatalogue& skipped : result.skipped) {
    PrintError(texts::SkippedCatalogueLine(skipped));
  }
  for (const verify::ReleaseScore& score : result.releases) {
    PrintError(texts::CatalogueUsedLine(score.release, score.catalogue_path));
  }
  if (result.status != verify::IdentifyStatus::kScored) {
    PrintError(texts::FailureLine(texts::IdentifyErrorText(result)));
    return;
  }
  for (const verify::ReleaseScore& score : result.releases) {
    PrintLine(texts::IdentifyReleaseLine(score));
  }
  PrintLine(texts::IdentifyClosestLine(result));
  PrintLine(texts::IdentifySummary(result, seconds));
}

}  // namespace

int RunIdentify(const VerifyArgs& args) {
  ProgressLine progress;
  verify::Identification result;
  {
    ProgressObserver observer(&progress);
    verify::IdentifyOptions options;
    options.measure_total = progress.enabled();  // a total is only worth its look-ups on screen
    options.workers = args.jobs;
    const verify::ReleaseCatalogues found =
        verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
    result = verify::IdentifyInstallation(platform::FromUtf8(args.game_directory), found.search,
                                          found.versions, options, &observer);
  }
  progress.Finish();
  if (args.json) {
    PrintLine(IndentedJson(IdentificationJson(result)));
  } else {
    PrintIdentificationText(result, progress.Seconds());
  }
  if (result.status != verify::IdentifyStatus::kScored) return 2;
  return result.exact() ? 0 : 1;
}
