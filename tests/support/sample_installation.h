// The sample installation (examples/sample-install, release 1.0.3, no marker yet) and its
// release's catalogue (examples/catalogues/1.0.3), copied into a test's tree so that a test may
// change them.
#pragma once

#include <string>

#include "support/temp_tree.h"

// Copies the sample installation to folder + "game" inside tree; folder is "" (the tree's root)
// or a relative directory ending in "/", created when missing.
void CopySampleGame(const TempTree& tree, const std::string& folder = "");

// The game as CopySampleGame copies it, and beside it the catalogue "1.0.3" it verifies against
// and its SHA-256 list "1.0.3.sha256": the working directory of a verify or analyse --verify that
// finds nothing wrong.
void CopySampleInstallation(const TempTree& tree, const std::string& folder = "");

// The installation as a player with broken files has it, and a good copy beside it: the sample
// installation and its catalogue in the tree's root (as CopySampleInstallation), good/ a copy of
// the game, and game/ with UnityPlayer.dll changed and Tavrin_Data/level0 missing.
void CopyBrokenSampleInstallation(const TempTree& tree);
