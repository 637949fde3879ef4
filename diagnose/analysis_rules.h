// The rules of the crash-log analysis, as data: which lines raise which finding, and when.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace diagnose {

// What a finding calls for; the words for each are chosen where they are shown.
enum class Finding {
  kXp,                 // Windows XP
  kWin32,              // a 32-bit system
  kPatch,              // the update to patch 1.01 failed
  kVideo,              // a crash shortly after a video file was named
  kIntegratedGpu,      // the game rendered on an integrated GPU
  kOutOfMemory,        // memory ran out
  kDeviceRemoved,      // the graphics driver removed or reset the GPU device
  kMissingDataFolder,  // the game was started outside its folder
  kMissingPlugin,      // a native plugin (DLL) could not be loaded
  kMissingScript,      // scenes refer to scripts that are not there
  kExceptionStorm,     // the game threw exceptions over and over
  kCrash,              // a native crash that no other finding explains
};

// When a rule's finding is raised.
enum class When {
  kMarker,            // a line holds one of the markers
  kAfterRecentVideo,  // a line holds a marker and one of the kRecentLines before it names a video
  kAtLeast,           // at least min_lines lines hold a marker (reported at the end of the log)
  kIntegratedGpu,     // the GPU the game rendered on is an integrated one (no markers)
  kUnexplainedCrash,  // a line holds a marker and no rule that explains a crash was raised
};

// The most markers one rule has.
inline constexpr std::size_t kMaxMarkers = 6;

// One row of the rule table. Markers are exact, case-sensitive substrings of one line; any one of
// them counts. A rule is raised at most once per log, with the first line that raised it and the
// number of lines that did.
struct AnalysisRule {
  const char* id;  // stable name for scripts
  std::array<std::string_view, kMaxMarkers> markers;
  When when;
  std::uint32_t min_lines;  // for When::kAtLeast
  bool explains_crash;      // raised, it accounts for a "Crash!!!" line
  Finding finding;
};

// What marks a line as naming a video file, for When::kAfterRecentVideo.
inline constexpr std::string_view kAnalysisVideoMarker = ".wmv.bin";
// What marks the line where the engine's crash handler took over.
inline constexpr std::string_view kCrashMarker = "Crash!!!";

// The rules, in the order their findings are reported. To add a finding, add a row here, a member
// to Finding and its text in the edge's table.
inline constexpr std::array<AnalysisRule, 12> kAnalysisRules = {{
    {"xp", {"IsXP == True"}, When::kMarker, 0, false, Finding::kXp},
    {"win32", {"IsWin32 == True"}, When::kMarker, 0, false, Finding::kWin32},
    {"patch",
     {"at Lumacraft.Tavrin.TavMain.ReStart () [0x00000] in <filename unknown>:0"},
     When::kMarker,
     0,
     false,
     Finding::kPatch},
    {"video", {kCrashMarker}, When::kAfterRecentVideo, 0, true, Finding::kVideo},
    {"integrated-gpu", {}, When::kIntegratedGpu, 0, false, Finding::kIntegratedGpu},
    {"out-of-memory",
     {"Could not allocate memory: System out of memory!", "OutOfMemoryException", "8007000e",
      "8007000E"},
     When::kMarker,
     0,
     true,
     Finding::kOutOfMemory},
    {"device-removed",
     {"887a0005", "887A0005", "887a0006", "887A0006", "device reset/removed",
      "DXGI_ERROR_DEVICE_REMOVED"},
     When::kMarker,
     0,
     true,
     Finding::kDeviceRemoved},
    {"missing-data-folder",
     {"Data folder not found", "_Data' folder next to the executable"},
     When::kMarker,
     0,
     true,
     Finding::kMissingDataFolder},
    {"missing-plugin",
     {"DllNotFoundException", "Plugins: Failed to load"},
     When::kMarker,
     0,
     true,
     Finding::kMissingPlugin},
    {"missing-script", {"The referenced script"}, When::kMarker, 0, false, Finding::kMissingScript},
    {"exception-storm", {"Exception: "}, When::kAtLeast, 100, false, Finding::kExceptionStorm},
    {"crash", {kCrashMarker}, When::kUnexplainedCrash, 0, false, Finding::kCrash},
}};

}  // namespace diagnose
