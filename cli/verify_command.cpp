// verify GAME_DIR [--catalogues DIR] [--unlisted] [--sha256] [--json]: every problem of an
// installation.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/command_options.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "cli/verify_command.h"
#include "cli/verify_progress.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "reports/verification_json.h"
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
    const verify::ReleaseCatalogues found =
        verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
    result = verify::VerifyInstallation(platform::FromUtf8(args.game_directory), found.search,
                                        found.versions, options, &observer);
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

void AddVerifyCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("verify", "Check every file of an installation against its catalogue");
  auto args = std::make_shared<VerifyArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  CLI::Option* unlisted = command->add_flag("--unlisted", args->unlisted,
                                            "Also list files the catalogue does not name");
  command
      ->add_flag("--identify", args->identify,
                 "Score the installation against every release catalogue and name the closest "
                 "release, whatever the marker says (nothing is written)")
      ->excludes(unlisted);
  command
      ->add_flag("--sha256", args->sha256,
                 "Also compare every file with the release's SHA-256 list (RELEASE.sha256 "
                 "beside the catalogue): a second read of each file")
      ->excludes("--identify");
  command->add_flag("--json", args->json, "Print one JSON object");
  AddJobsOption(command, &args->jobs);
  command->callback([args, exit_status] {
    *exit_status = args->identify ? RunIdentify(*args) : RunVerify(*args);
  });
}
