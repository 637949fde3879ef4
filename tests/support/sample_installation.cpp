// Copies of the sample installation and its catalogue, from the examples folder.
#include "support/sample_installation.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path Examples() { return TAVRIN_EXAMPLES_DIR; }

}  // namespace

void CopySampleGame(const TempTree& tree, const std::string& folder) {
  const fs::path game = tree.Path(folder + "game");
  fs::create_directories(game.parent_path());
  fs::copy(Examples() / "sample-install", game, fs::copy_options::recursive);
}

void CopySampleInstallation(const TempTree& tree, const std::string& folder) {
  CopySampleGame(tree, folder);
  fs::copy_file(Examples() / "catalogues" / "1.0.3", tree.Path(folder + "1.0.3"));
  fs::copy_file(Examples() / "catalogues" / "1.0.3.sha256", tree.Path(folder + "1.0.3.sha256"));
}

void CopyBrokenSampleInstallation(const TempTree& tree) {
  CopySampleInstallation(tree);
  fs::copy(tree.Path("game"), tree.Path("good"), fs::copy_options::recursive);
  tree.Write("game/UnityPlayer.dll", "changed");
  tree.Remove("game/Tavrin_Data/level0");
}
