// verify GAME_DIR [--catalogues DIR] [--unlisted] [--sha256] [--json]: every problem of an
// installation.
#include "cli/commands.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "cli/verify_progress.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "resources/texts.h"
#include "verify/catalogue_search.h"
#include "verify/installation.h"

int RunVerify(const VerifyArgs& args) {
  ProgressLine progress;
  verify::Verification result;
  {
    ProgressObserver observer(&progress);
    verify::VerifyOptions options;
    options.find_unlisted = args.unlisted;
    options.measure_total = progress.enabled();  // a total is only worth its look-ups on screen
    options.workers = args.jobs;
    options.check_sha256 = args.sha256;
    const verify::VersionTable versions = verify::StandardVersionTable();
    result = verify::VerifyInstallation(
        platform::FromUtf8(args.game_directory),
        verify::ChooseCatalogueFolder(platform::FromUtf8(args.catalogues), versions), versions,
        options, &observer);
  }
  progress.Finish();
  if (args.json) {
    PrintLine(IndentedJson(VerificationJson(result)));
  } else {
    PrintVerificationText(result, progress.Seconds(), stderr, args.game_directory);
  }
  if (result.status != verify::VerifyStatus::kChecked) return 2;
  return result.ok() ? 0 : 1;
}
