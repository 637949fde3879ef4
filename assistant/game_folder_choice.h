// Which game folder the assistant offers first: the one named on its command line, else the game
// the program itself stands in, else the folder the player chose last time.
#pragma once

#include "platform/platform.h"

namespace assistant {

// The game's own program, whose folder is the game folder.
inline constexpr const char* kGameProgramName = "Tavrin.exe";

// start itself or the nearest folder above it that holds kGameProgramName; empty when none does.
platform::NativePath GameFolderAround(const platform::NativePath& start);

// The first that is not empty: named, the game around program_directory, remembered.
platform::NativePath OfferedGameFolder(const platform::NativePath& named,
                                       const platform::NativePath& program_directory,
                                       const platform::NativePath& remembered);

}  // namespace assistant
