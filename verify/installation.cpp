// The whole verification, from the game directory to one result.
#include "verify/installation.h"

#include "catalogue/quiet_observer.h"

namespace verify {

Verification VerifyInstallation(const platform::NativePath& game_directory,
                                const platform::NativePath& catalogue_directory,
                                const VersionTable& versions, const VerifyOptions& options,
                                VerifyObserver* observer) {
  Verification result;
  result.marker_path = MarkerPath(game_directory);
  ReleaseResult release = LoadRelease(result.marker_path, game_directory, catalogue_directory,
                                      versions, options.marker_writing);
  if (release.release_known) result.release = release.release;
  result.marker_written = release.marker_written;
  result.marker_error = release.marker_error;
  result.catalogue_problem = release.problem;
  result.catalogue_path = release.catalogue_path;
  result.catalogue_read = release.catalogue_read;
  result.status = release.status;
  if (result.status != VerifyStatus::kChecked) return result;
  if (release.entries.empty()) {
    result.status = VerifyStatus::kEmptyCatalogue;
    return result;
  }
  VerifyObserver& report_to = catalogue::OrQuiet(observer);
  report_to.OnStart(release.entries.size(),
                    options.measure_total ? PresentBytes(game_directory, release.entries) : 0);
  result.report = VerifyEntries(game_directory, release.entries, &report_to, options.workers);
  if (options.find_unlisted) result.unlisted = FindUnlisted(game_directory, release.entries);
  return result;
}

Verification VerifyInstallation(const platform::NativePath& game_directory,
                                const CatalogueSearch& catalogues, const VersionTable& versions,
                                const VerifyOptions& options, VerifyObserver* observer) {
  Verification result =
      VerifyInstallation(game_directory, catalogues.folder, versions, options, observer);
  result.catalogue_folders_searched = catalogues.searched;
  result.catalogues_passed_over = catalogues.passed_over;
  return result;
}

}  // namespace verify
