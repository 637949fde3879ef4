// What a crash log can call for: the one vocabulary of the classic diagnosis and the analysis.
#pragma once

namespace diagnose {

// What a finding calls for; the words for each are chosen where they are shown.
enum class Finding {
  kXp,             // Windows XP
  kWin32,          // a 32-bit system
  kPatch,          // the update to patch 1.01 failed
  kVideo,          // a crash shortly after a video file was named
  kIntegratedGpu,  // the game rendered (or, in the classic reading, may have) on an Intel GPU
  kOutOfMemory,    // memory ran out
  // the game asked for more memory than any machine has: its own fault, no shortage
  kImpossibleAllocation,
  kDeviceRemoved,      // the graphics driver removed or reset the GPU device
  kMissingDataFolder,  // the game was started outside its folder
  kMissingPlugin,      // a native plugin (DLL) could not be loaded
  // a native plugin could not be loaded, yet the game ran on
  kPluginFailedGameRan,
  kMissingScript,   // scenes refer to scripts that are not there
  kExceptionStorm,  // the game threw exceptions over and over
  kCrash,           // a native crash that no other finding explains
};

}  // namespace diagnose
