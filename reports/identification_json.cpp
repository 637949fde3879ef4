// An identification as verify --identify --json writes it, shared with the support bundle.
#include "reports/identification_json.h"

#include <string>

#include "platform/path_text.h"
#include "reports/verification_json.h"
#include "resources/catalogue_choice_texts.h"
#include "resources/outcome_texts.h"
#include "resources/verify_texts.h"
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

}  // namespace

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
