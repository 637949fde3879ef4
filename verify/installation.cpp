// The whole verification, from the game directory to one result.
#include "verify/installation.h"

#include "catalogue/quiet_observer.h"
#include "verify/sha256_check.h"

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
  ReadReleaseSha256List(release.entries, &result);
  if (result.catalogue_lacks > 0) {
    // Cut at a record boundary: it reads whole, but checking against part of it would pass a
    // game whose other files are broken.
    result.status = VerifyStatus::kNoCatalogue;
    result.catalogue_problem = CatalogueProblem::kLacksListedKeys;
    return result;
  }
  if (options.check_sha256 && (!result.sha256_list || result.list_lacks > 0)) {
    result.status = VerifyStatus::kNoSha256List;
    return result;
  }
  VerifyObserver& report_to = catalogue::OrQuiet(observer);
  report_to.OnStart(release.entries.size(),
                    options.measure_total ? PresentBytes(game_directory, release.entries) : 0);
  result.report = VerifyEntries(game_directory, release.entries, &report_to, options.workers);
  if (options.check_sha256 && !result.report.stopped) {
    CheckAgainstSha256List(game_directory, release.entries, &report_to, &result);
  }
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
