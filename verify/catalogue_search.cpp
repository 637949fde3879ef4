// The search for the folder holding the release catalogues.
#include "verify/catalogue_search.h"

#include <algorithm>
#include <string>

#include "platform/path_text.h"

namespace verify {

namespace {

// The release catalogues present in folder, in the order of their names.
std::vector<platform::NativePath> ReleaseCataloguesIn(const platform::NativePath& folder,
                                                      const VersionTable& versions) {
  std::vector<std::string> names;
  for (const auto& row : versions) names.push_back(row.second);
  std::sort(names.begin(), names.end());
  std::vector<platform::NativePath> present;
  for (const std::string& name : names) {
    platform::NativePath file = folder + TAVRIN_NATIVE("/") + platform::FromLatin1(name);
    if (platform::KindOf(file) == platform::PathKind::kRegular) present.push_back(std::move(file));
  }
  return present;
}

}  // namespace

bool HoldsReleaseCatalogue(const platform::NativePath& folder, const VersionTable& versions) {
  return !ReleaseCataloguesIn(folder, versions).empty();
}

std::vector<PassedOverCatalogue> UntrustedCatalogues(const platform::NativePath& current,
                                                     const VersionTable& versions) {
  std::vector<PassedOverCatalogue> untrusted;
  for (const platform::NativePath& file : ReleaseCataloguesIn(current, versions)) {
    const platform::FileTrust trust = platform::TrustOf(file);
    if (trust != platform::FileTrust::kTrusted) untrusted.push_back({file, trust});
  }
  return untrusted;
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
  search.passed_over = UntrustedCatalogues(candidates.front(), versions);
  const bool current_passed_over = !search.passed_over.empty();
  for (const platform::NativePath& candidate : candidates) {
    search.searched.push_back(candidate);
    if (current_passed_over && search.searched.size() == 1) continue;
    if (HoldsReleaseCatalogue(candidate, versions)) {
      search.folder = candidate;
      return search;
    }
  }
  // Not the passed-over folder even as the last resort: its catalogue would be read after all.
  search.folder = current_passed_over && candidates.size() > 1 ? candidates[1] : candidates.front();
  return search;
}

CatalogueSearch SearchCatalogues(const platform::NativePath& current,
                                 const VersionTable& versions) {
  return SearchCatalogueFolders(
      CatalogueFolderCandidates(current, platform::ProgramDirectory(), platform::DataDirectories()),
      versions);
}

CatalogueSearch ChooseCatalogueFolder(const platform::NativePath& named,
                                      const VersionTable& versions) {
  if (!named.empty()) return {named, {}, {}};
  return SearchCatalogues(TAVRIN_NATIVE("."), versions);
}

ReleaseCatalogues FindReleaseCatalogues(const platform::NativePath& named) {
  ReleaseCatalogues found;
  found.versions = StandardVersionTable();
  found.search = ChooseCatalogueFolder(named, found.versions);
  return found;
}

ReleaseCatalogues SearchReleaseCatalogues(const platform::NativePath& start) {
  ReleaseCatalogues found;
  found.versions = StandardVersionTable();
  found.search = SearchCatalogues(start, found.versions);
  return found;
}

}  // namespace verify
