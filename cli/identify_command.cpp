// verify GAME_DIR --identify [--catalogues DIR] [--json]: the release an installation is closest
// to, scored against every release catalogue.
#include "cli/command_json.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "cli/verify_command.h"
#include "cli/verify_progress.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "resources/catalogue_choice_texts.h"
#include "resources/outcome_texts.h"
#include "resources/verify_texts.h"
#include "verify/catalogue_search.h"
#include "verify/identify.h"
#include "verify/release.h"

namespace {

Json ScoreJson(const verify::ReleaseScore& score) {
  return {{"release", verify::ReleaseUtf8(score.release)},
          {"catalogue", platform::ToDisplay(score.catalogue_path)},
          {"files", score.files},
          {"matching", score.matching},
          {"differing", score.differing},
          {"missing", score.missing},
          {"unreadable", score.unreadable}};
}

Json SkippedJson(const verify::SkippedCatalogue& skipped) {
  Json out = {{"release", verify::ReleaseUtf8(skipped.release)},
              {"catalogue", platform::ToDisplay(skipped.catalogue_path)},
              {"catalogue_problem", texts::SkippedCatalogueProblemId(skipped)},
              {"catalogue_error", nullptr},
              {"damaged_at", nullptr}};
  if (!skipped.read.error.ok()) out["catalogue_error"] = texts::Reason(skipped.read.error);
  if (skipped.read.status == catalogue::ReadStatus::kDamaged) {
    out["damaged_at"] = skipped.read.damaged_at;
  }
  return out;
}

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

// The identification as verify --identify --json prints it, its keys in this order: closest,
// exact, files, bytes, error, releases (release, catalogue, files, matching, differing, missing,
// unreadable), skipped (release, catalogue, catalogue_problem, catalogue_error, damaged_at),
// catalogues_searched, catalogues_passed_over.
Json IdentificationJson(const verify::Identification& result) {
  Json out = {{"closest", Json::array()},
              {"exact", result.exact()},
              {"files", result.files},
              {"bytes", result.bytes},
              {"error", nullptr},
              {"releases", Json::array()},
              {"skipped", Json::array()},
              {"catalogues_searched", Json::array()},
              {"catalogues_passed_over", PassedOverJson(result.catalogues_passed_over)}};
  for (std::size_t index : result.closest) {
    out["closest"].push_back(verify::ReleaseUtf8(result.releases[index].release));
  }
  if (const std::string error = texts::IdentifyErrorText(result); !error.empty()) {
    out["error"] = error;
  }
  for (const verify::ReleaseScore& score : result.releases)
    out["releases"].push_back(ScoreJson(score));
  for (const verify::SkippedCatalogue& skipped : result.skipped) {
    out["skipped"].push_back(SkippedJson(skipped));
  }
  for (const platform::NativePath& folder : result.catalogue_folders_searched) {
    out["catalogues_searched"].push_back(platform::ToDisplay(folder));
  }
  return out;
}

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
