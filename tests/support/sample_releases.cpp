// Release 1.0.2, built from the sample release 1.0.3 by undoing its patch.
#include "support/sample_releases.h"

#include <filesystem>
#include <stdexcept>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "support/system.h"

namespace fs = std::filesystem;

namespace {

// The bytes 1.0.2 has where the patch changed or removed a file.
const std::string kOldPlayerBytes = "UnityPlayer of release 1.0.2";
const std::string kOldAssemblyBytes = "Assembly-CSharp of release 1.0.2";
const std::string kOldBinBytes = "removed by the 1.0.3 patch";

fs::path SampleFile(const std::string& relative) {
  return fs::path(TAVRIN_EXAMPLES_DIR) / "sample-install" / relative;
}

std::u16string Key(const std::string& relative) {
  return u"/" + std::u16string(relative.begin(), relative.end());
}

std::uint32_t CrcOf(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

}  // namespace

void WriteOlderCatalogue(const TempTree& tree, const std::string& relative) {
  catalogue::Catalogue newer;
  const catalogue::ReadResult read = catalogue::ReadCatalogueFile(
      (fs::path(TAVRIN_EXAMPLES_DIR) / "catalogues" / "1.0.3").native(), &newer);
  if (!read.ok()) throw std::runtime_error("the sample catalogue cannot be read");
  catalogue::Catalogue older;
  for (const auto& [key, crc] : newer) {
    if (key == Key(kAddedByPatch)) continue;
    if (key == Key(kOlderPlayer)) {
      older.emplace(key, CrcOf(kOldPlayerBytes));
    } else if (key == Key(kOlderAssembly)) {
      older.emplace(key, CrcOf(kOldAssemblyBytes));
    } else {
      older.emplace(key, crc);
    }
  }
  older.emplace(Key(kRemovedByPatch), CrcOf(kOldBinBytes));
  tree.Write(relative, catalogue::SerializeCatalogue(older));
}

void DowngradeGame(const TempTree& tree, const std::string& game) {
  tree.Write(game + "/" + kOlderPlayer, kOldPlayerBytes);
  tree.Write(game + "/" + kOlderAssembly, kOldAssemblyBytes);
  tree.Write(game + "/" + kRemovedByPatch, kOldBinBytes);
  tree.Remove(game + "/" + kAddedByPatch);
}

void ApplyPatchFile(const TempTree& tree, const std::string& game, const std::string& relative) {
  fs::copy_file(SampleFile(relative), PathOf(tree.Path(game + "/" + relative)),
                fs::copy_options::overwrite_existing);
}
