// A verification as verify --json writes it, shared by verify, analyse --verify, repair, publish
// and the support bundle.
#include "reports/verification_json.h"

#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/catalogue_choice_texts.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "resources/verify_texts.h"
#include "verify/release.h"

Json PassedOverJson(const std::vector<verify::PassedOverCatalogue>& passed_over) {
  Json out = Json::array();
  for (const verify::PassedOverCatalogue& catalogue : passed_over) {
    out.push_back({{"catalogue", platform::ToDisplay(catalogue.catalogue)},
                   {"reason", texts::FileTrustId(catalogue.reason)}});
  }
  return out;
}

namespace {

// path, expected, actual; after a SHA-256 check also expected_sha256 and actual_sha256.
Json DifferingJson(const verify::Problem& p) {
  Json entry = {{"path", platform::ToDisplay(p.path)},
                {"expected", checksum::CrcHex(p.expected)},
                {"actual", checksum::CrcHex(p.actual)}};
  if (p.sha256_checked) {
    entry["expected_sha256"] = checksum::Sha256Hex(p.expected_sha256);
    entry["actual_sha256"] = checksum::Sha256Hex(p.actual_sha256);
  }
  return entry;
}

// The SHA-256 list's path and why it could not be used, where a catalogue was read.
void AddSha256List(const verify::Verification& result, Json* out) {
  if (result.sha256_list_path.empty()) return;
  (*out)["sha256_list"] = platform::ToDisplay(result.sha256_list_path);
  if (const std::string problem = texts::Sha256ListProblemId(result); !problem.empty()) {
    (*out)["sha256_list_problem"] = problem;
  }
}

// Each problem into its list: missing, differing, unreadable, unlisted.
void AddProblems(const verify::Verification& result, Json* out) {
  for (const verify::Problem& p : result.report.problems) {
    const std::string path = platform::ToDisplay(p.path);
    switch (p.kind) {
      case verify::ProblemKind::kMissing:
        (*out)["missing"].push_back(path);
        break;
      case verify::ProblemKind::kDiffering:
        (*out)["differing"].push_back(DifferingJson(p));
        break;
      case verify::ProblemKind::kUnreadable:
        (*out)["unreadable"].push_back({{"path", path}, {"reason", texts::Reason(p.error)}});
        break;
      case verify::ProblemKind::kUnlisted:
        break;
    }
  }
  for (const verify::Problem& p : result.unlisted) {
    (*out)["unlisted"].push_back(platform::ToDisplay(p.path));
  }
}

}  // namespace

Json VerificationJson(const verify::Verification& result) {
  Json out = {{"release", nullptr},
              {"files", result.report.files},
              {"bytes", result.report.bytes},
              {"ok", result.ok()},
              {"error", nullptr},
              {"missing", Json::array()},
              {"differing", Json::array()},
              {"unreadable", Json::array()},
              {"unlisted", Json::array()},
              {"catalogue", nullptr},
              {"catalogue_problem", nullptr},
              {"catalogue_error", nullptr},
              {"damaged_at", nullptr},
              {"marker_error", nullptr},
              {"catalogues_searched", Json::array()},
              {"catalogues_passed_over", PassedOverJson(result.catalogues_passed_over)},
              {"sha256_list", nullptr},
              {"sha256_list_problem", nullptr},
              {"sha256_checked", result.sha256_checked},
              {"catalogue_lacks", result.catalogue_lacks}};
  AddSha256List(result, &out);
  if (result.release) out["release"] = verify::ReleaseUtf8(*result.release);
  if (const wchar_t* error = texts::VerifyStatusText(result.status)) {
    out["error"] = texts::Utf8(error);
  }
  if (!result.catalogue_path.empty()) {
    out["catalogue"] = platform::ToDisplay(result.catalogue_path);
  }
  if (const std::string problem = texts::CatalogueProblemId(result); !problem.empty()) {
    out["catalogue_problem"] = problem;
  }
  if (!result.catalogue_read.error.ok()) {
    out["catalogue_error"] = texts::Reason(result.catalogue_read.error);
  }
  if (result.catalogue_read.status == catalogue::ReadStatus::kDamaged) {
    out["damaged_at"] = result.catalogue_read.damaged_at;
  }
  if (!result.marker_error.ok()) out["marker_error"] = texts::Reason(result.marker_error);
  for (const platform::NativePath& folder : result.catalogue_folders_searched) {
    out["catalogues_searched"].push_back(platform::ToDisplay(folder));
  }
  AddProblems(result, &out);
  return out;
}
