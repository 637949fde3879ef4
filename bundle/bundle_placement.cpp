// A bundle's place: the first folder there, a dated name no file has, created exclusively.
#include "bundle/bundle_placement.h"

#include <cerrno>
#include <cstdio>

#include "platform/path_text.h"
#include "platform/utc_time.h"

namespace bundle {

platform::NativePath BundleFileName(std::int64_t time, int attempt) {
  const platform::UtcTime utc = platform::UtcTimeOf(time);
  char name[80];
  std::snprintf(name, sizeof name, "tavrin-doctor-report-%04d%02u%02u-%02d%02d%02dZ", utc.year,
                utc.month, utc.day, utc.hour, utc.minute, utc.second);
  std::string text = name;
  if (attempt > 1) text += "-" + std::to_string(attempt);
  return platform::FromUtf8(text + ".zip");
}

platform::NativePath FirstFolder(const std::vector<platform::NativePath>& candidates) {
  for (const platform::NativePath& candidate : candidates) {
    if (!candidate.empty() && platform::KindOf(candidate) == platform::PathKind::kDirectory) {
      return candidate;
    }
  }
  return {};
}

PlacedBundle WriteBundleInto(const BundleRequest& request, const platform::NativePath& folder) {
  PlacedBundle placed;
  platform::Error error;
  const platform::Folder held = platform::OpenFolder(folder, &error);
  if (!held) {
    placed.result.status = BundleStatus::kWriteFailed;
    placed.result.error = error;
    placed.path = folder;
    return placed;
  }
  for (int attempt = 1; attempt <= kMostBundleNames; ++attempt) {
    const platform::NativePath name = BundleFileName(request.time, attempt);
    placed.path = held.PathOf(name);
    // A quick look first, so that a taken name costs no archive; the exclusive creation decides.
    if (platform::KindOfChild(held, name) != platform::ChildKind::kNone) continue;
    placed.result = WriteNewBundle(request, held, name);
    if (placed.result.status == BundleStatus::kWritten || placed.result.error.code() != EEXIST) {
      return placed;
    }
  }
  placed.result.status = BundleStatus::kWriteFailed;
  placed.result.error = platform::Error(EEXIST, placed.path);
  return placed;
}

}  // namespace bundle
