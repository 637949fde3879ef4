// Where the release catalogues are when the user names no folder: the current folder (unless
// another user could have put its catalogues there), the program's own folder, then the installed
// data folders, the first that holds a release catalogue winning.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "verify/release.h"

namespace verify {

// Below each installed data folder (platform::DataDirectories), the catalogues' own folder.
inline constexpr const platform::NativeChar* kInstalledCataloguesFolder =
    TAVRIN_NATIVE("tavrin-doctor/catalogues");

// A release catalogue of the current folder that the search did not take: another user could
// have put it there (a Downloads folder, /tmp), and it would decide what the game is checked
// against.
struct PassedOverCatalogue {
  platform::NativePath catalogue;
  platform::FileTrust reason = platform::FileTrust::kOtherOwner;
};

// The folder catalogues are read from, and how it was chosen.
struct CatalogueSearch {
  platform::NativePath folder;
  // The folders looked in for a release catalogue, in order, the chosen one last when one held a
  // catalogue. Empty when the user named the folder.
  std::vector<platform::NativePath> searched;
  // The current folder's catalogues that were passed over, in the order of their names; the
  // folder then counts as holding none. Empty when the user named the folder.
  std::vector<PassedOverCatalogue> passed_over = {};
};

// Whether folder holds a release catalogue: a regular file (links followed) named as one of the
// releases versions knows.
bool HoldsReleaseCatalogue(const platform::NativePath& folder, const VersionTable& versions);

// The folders to search, in order: current (the working directory, as the user names it),
// program_directory when known (not empty), then kInstalledCataloguesFolder below each of
// data_directories.
std::vector<platform::NativePath> CatalogueFolderCandidates(
    const platform::NativePath& current, const platform::NativePath& program_directory,
    const std::vector<platform::NativePath>& data_directories);

// The release catalogues in the current folder that another user could have put there or could
// replace (platform::TrustOf), in the order of their names.
std::vector<PassedOverCatalogue> UntrustedCatalogues(const platform::NativePath& current,
                                                     const VersionTable& versions);

// The first of candidates (not empty) that holds a release catalogue; when none does, the first
// candidate, so that the current folder is used as if nothing had been searched. The first
// candidate is the current folder: when any of its catalogues is untrusted, they are passed over
// and the folder counts as holding none (nor is it used when no folder holds one: the next
// candidate is, where there is one).
CatalogueSearch SearchCatalogueFolders(const std::vector<platform::NativePath>& candidates,
                                       const VersionTable& versions);

// The search of current, this program's folder and this system's data folders.
CatalogueSearch SearchCatalogues(const platform::NativePath& current, const VersionTable& versions);

// The folder to read catalogues from: named when the user gave one (not empty), used as given,
// else SearchCatalogues from ".".
CatalogueSearch ChooseCatalogueFolder(const platform::NativePath& named,
                                      const VersionTable& versions);

// What a command checks an installation against: the table of releases and the folder their
// catalogues are read from.
struct ReleaseCatalogues {
  VersionTable versions;
  CatalogueSearch search;
};

// The shipped releases (StandardVersionTable) and, with them, ChooseCatalogueFolder(named): the
// one call by which every command that reads a release's catalogue finds it (named: the folder
// the user gave, or empty).
ReleaseCatalogues FindReleaseCatalogues(const platform::NativePath& named);

// The shipped releases and SearchCatalogues(start): for a program that searches from a folder of
// its own choosing (the assistant, from the folder it was started in) instead of the user's.
ReleaseCatalogues SearchReleaseCatalogues(const platform::NativePath& start);

}  // namespace verify
