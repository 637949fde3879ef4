// The rules of the crash-log analysis, as data: which lines raise which finding, and when.
#pragma once

#include <array>
#include <cstdint>

#include "diagnose/finding.h"
#include "diagnose/log_markers.h"

namespace diagnose {

// When a rule's finding is raised.
enum class When {
  kMarker,            // a line holds a marker of the sign
  kAfterRecentVideo,  // a line holds a marker of the sign and one of the kRecentLines before it
                      // names a video
  kAtLeast,           // at least min_lines lines hold a marker of the sign (reported at the end)
  kIntegratedGpu,     // the GPU the game rendered on is an integrated one (no sign)
  kUnexplainedCrash,  // a line holds a marker of the sign and no rule that explains a crash was
                      // raised
};

// One row of the rule table: a line counts for a rule when it holds any marker of the rule's sign
// (kLogMarkers). A rule is raised at most once per log, with the first line that raised it and
// the number of lines that did.
struct AnalysisRule {
  const char* id;  // stable name for scripts
  Sign sign;       // Sign::kNone: the rule looks at no marker
  When when;
  std::uint32_t min_lines;  // for When::kAtLeast
  bool explains_crash;      // raised, it accounts for a crash (Sign::kCrash)
  Finding finding;
};

// The rules, in the order their findings are reported. To add a finding, add a row here, a member
// to Finding, its markers to kLogMarkers and its text in the edge's table.
inline constexpr std::array<AnalysisRule, 12> kAnalysisRules = {{
    {"xp", Sign::kXp, When::kMarker, 0, false, Finding::kXp},
    {"win32", Sign::kWin32, When::kMarker, 0, false, Finding::kWin32},
    {"patch", Sign::kPatchFailed, When::kMarker, 0, false, Finding::kPatch},
    {"video", Sign::kCrash, When::kAfterRecentVideo, 0, true, Finding::kVideo},
    {"integrated-gpu", Sign::kNone, When::kIntegratedGpu, 0, false, Finding::kIntegratedGpu},
    {"out-of-memory", Sign::kOutOfMemory, When::kMarker, 0, true, Finding::kOutOfMemory},
    {"device-removed", Sign::kDeviceRemoved, When::kMarker, 0, true, Finding::kDeviceRemoved},
    {"missing-data-folder", Sign::kMissingDataFolder, When::kMarker, 0, true,
     Finding::kMissingDataFolder},
    {"missing-plugin", Sign::kMissingPlugin, When::kMarker, 0, true, Finding::kMissingPlugin},
    {"missing-script", Sign::kMissingScript, When::kMarker, 0, false, Finding::kMissingScript},
    {"exception-storm", Sign::kException, When::kAtLeast, 100, false, Finding::kExceptionStorm},
    {"crash", Sign::kCrash, When::kUnexplainedCrash, 0, false, Finding::kCrash},
}};

}  // namespace diagnose
