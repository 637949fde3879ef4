// Repairing an installation from the publisher's server: a source named by its https:// address
// (a folder mirror or a zip archive), or the release's own mirror from the publisher's list.
// Only the broken files are downloaded, each checked whole (size, SHA-256, CRC-32) before it
// replaces anything.
#pragma once

#include <string>

#include "repair/remote_download.h"
#include "repair/repair.h"

namespace repair {

// The same as RepairFrom, from the source at url: kUrlRefused for an address that is no
// https:// folder ("/" at its end) or zip archive (".zip"), kSourceUnreadable when an
// archive's directory cannot be read (result.source_error says why).
RepairResult RepairFromUrl(const platform::NativePath& game_directory,
                           const verify::CatalogueSearch& catalogues,
                           const verify::VersionTable& versions, const std::string& url,
                           const DownloadSettings& settings, const RepairOptions& options);

// The same from the mirror the publisher's list (kMirrorListName, beside the release's
// catalogue) names for the installation's release: kNoMirror when it names none,
// kMirrorListUnusable when the list is damaged. An installation with nothing broken needs no
// mirror. This is the call a front end makes for "repair from the publisher".
RepairResult RepairFromMirror(const platform::NativePath& game_directory,
                              const verify::CatalogueSearch& catalogues,
                              const verify::VersionTable& versions,
                              const DownloadSettings& settings, const RepairOptions& options);

}  // namespace repair
