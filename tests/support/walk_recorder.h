// A walk observer that records what the walk told, and a walk into a fresh catalogue.
#pragma once

#include <vector>

#include "catalogue/walk.h"

// Records every file announced and everything left out, in order.
class Recorder : public catalogue::WalkObserver {
 public:
  void OnFile(const platform::NativePath& full_path) override { files.push_back(full_path); }
  void OnSkipped(const platform::NativePath& full_path, catalogue::SkipReason reason,
                 platform::ErrorCode) override {
    skipped.push_back(full_path);
    reasons.push_back(reason);
  }
  std::vector<platform::NativePath> files;
  std::vector<platform::NativePath> skipped;
  std::vector<catalogue::SkipReason> reasons;
};

// The catalogue of directory, walked with recorder watching.
inline catalogue::Catalogue Walk(const platform::NativePath& directory,
                                 Recorder* recorder = nullptr) {
  catalogue::Catalogue entries;
  catalogue::WalkDirectory(directory, &entries, recorder);
  return entries;
}
