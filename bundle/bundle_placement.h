// Where a bundle goes when the player is not asked: the first of the folders offered that is
// there (the assistant offers the Desktop, the Downloads folder, the home folder), under a name
// that tells when it was made and that no file has yet. An existing file is never replaced.
#pragma once

#include <cstdint>
#include <vector>

#include "bundle/support_bundle.h"
#include "platform/platform.h"

namespace bundle {

// How many names a bundle tries in one folder before it gives up (EEXIST).
inline constexpr int kMostBundleNames = 100;

// "tavrin-doctor-report-20261231-071500Z.zip" for the first attempt, then
// "tavrin-doctor-report-20261231-071500Z-2.zip" and on; the time in UTC.
platform::NativePath BundleFileName(std::int64_t time, int attempt);

// The first of candidates that is a folder (links followed); empty when none is.
platform::NativePath FirstFolder(const std::vector<platform::NativePath>& candidates);

struct PlacedBundle {
  BundleResult result;
  platform::NativePath path;  // the file written (kWritten), else the folder or name tried
};

// Writes the bundle (request.output aside) into folder under the first BundleFileName of
// request.time no entry has, each name created exclusively: a file made meanwhile by another run
// is passed over, not replaced. kWriteFailed when the folder cannot be opened, or every name is
// taken (EEXIST).
PlacedBundle WriteBundleInto(const BundleRequest& request, const platform::NativePath& folder);

}  // namespace bundle
