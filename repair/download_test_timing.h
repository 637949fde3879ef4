// Shorter waits for the end-to-end tests of a repair from a server: a stalled or trickling
// test server must be given up on in seconds, not in the minutes a player's repair allows.
// Read from the environment variable TAVRIN_TEST_DOWNLOAD_TIMING (docs/development.md); never in
// the help, never meant for players.
#pragma once

#include "repair/remote_download.h"

namespace repair {

inline constexpr const char* kTestTimingVariable = "TAVRIN_TEST_DOWNLOAD_TIMING";

// Applies "stall=S,grace=S,attempts=N,wait_ms=M" (any of them, in any order) to settings; a
// word it does not know, or a value that is no positive number, leaves settings as they are.
void ApplyTestTiming(const char* value, DownloadSettings* settings);

}  // namespace repair
