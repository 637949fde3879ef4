// A second release beside the sample one: 1.0.2, the release the sample's 1.0.3 patched. The
// patch changed two files, added one and removed one:
//   kept       /Tavrin.exe, /Tavrin_Data/level0, /Tavrin_Data/sharedassets0.assets
//   changed    /UnityPlayer.dll, /Tavrin_Data/Managed/Assembly-CSharp.dll
//   added      /Tavrin_Data/StreamingAssets/intro.wmv.bin (1.0.3 only)
//   removed    /Tavrin_Data/old.bin (1.0.2 only)
// so that installations of either release, and of both mixed, can be built from the examples.
#pragma once

#include <string>

#include "support/temp_tree.h"

// The files 1.0.3 changed, as 1.0.2 has them (the rest are the sample's own), relative to the
// game folder.
inline constexpr const char* kOlderPlayer = "UnityPlayer.dll";
inline constexpr const char* kOlderAssembly = "Tavrin_Data/Managed/Assembly-CSharp.dll";
inline constexpr const char* kAddedByPatch = "Tavrin_Data/StreamingAssets/intro.wmv.bin";
inline constexpr const char* kRemovedByPatch = "Tavrin_Data/old.bin";

// Writes the catalogue of 1.0.2 to relative (in tree): the sample catalogue 1.0.3 with the
// patch undone.
void WriteOlderCatalogue(const TempTree& tree, const std::string& relative);

// Turns the sample installation at game (in tree, as CopySampleGame copies it) into 1.0.2.
void DowngradeGame(const TempTree& tree, const std::string& game);

// Copies one file of the sample installation (relative to its folder) into game: that part of the
// patch applied.
void ApplyPatchFile(const TempTree& tree, const std::string& game, const std::string& relative);
