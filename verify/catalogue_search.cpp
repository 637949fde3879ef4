// The search for the folder holding the release catalogues.
#include "verify/catalogue_search.h"

#include "platform/path_text.h"

namespace verify {

bool HoldsReleaseCatalogue(const platform::NativePath& folder, const VersionTable& versions) {
  for (const auto& row : versions) {
    const platform::NativePath file =
        folder + TAVRIN_NATIVE("/") + platform::FromLatin1(row.second);
    if (platform::KindOf(file) == platform::PathKind::kRegular) return true;
  }
  return false;
}

std::vector<platform::NativePath> CatalogueFolderCandidates(
    const platform::NativePath& current, const platform::NativePath& program_directory,
    const std::vector<platform::NativePath>& data_directories) {
  std::vector<platform::NativePath> candidates = {current};
  if (!program_directory.empty()) candidates.push_back(program_directory);
  for (const platform::NativePath& data : data_directories) {
    candidates.push_back(data + TAVRIN_NATIVE("/") + kInstalledCataloguesFolder);
  }
  return candidates;
}

CatalogueSearch SearchCatalogueFolders(const std::vector<platform::NativePath>& candidates,
                                       const VersionTable& versions) {
  CatalogueSearch search;
  for (const platform::NativePath& candidate : candidates) {
    search.searched.push_back(candidate);
    if (HoldsReleaseCatalogue(candidate, versions)) {
      search.folder = candidate;
      return search;
    }
  }
  search.folder = candidates.front();
  return search;
}

CatalogueSearch ChooseCatalogueFolder(const platform::NativePath& named,
                                      const VersionTable& versions) {
  if (!named.empty()) return {named, {}};
  return SearchCatalogueFolders(
      CatalogueFolderCandidates(TAVRIN_NATIVE("."), platform::ProgramDirectory(),
                                platform::DataDirectories()),
      versions);
}

}  // namespace verify
