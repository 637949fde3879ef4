// A walk observer that records what the walk told, and a walk into a fresh catalogue.
#pragma once

#include <vector>

#include "catalogue/walk.h"

// Why the walk left something out, as the observer heard it.
enum class LeftOut { kUnreadable, kBadName, kCannotList };

// Records every file announced and everything left out, in order, with the error it came with.
class Recorder : public catalogue::WalkObserver {
 public:
  void OnFile(const platform::NativePath& full_path) override { files.push_back(full_path); }
  void OnUnreadable(const checksum::FileCrc& file) override {
    Left(file.error.path(), LeftOut::kUnreadable, file.error);
  }
  void OnBadName(const platform::NativePath& full_path) override {
    Left(full_path, LeftOut::kBadName, platform::Error());
  }
  void OnCannotList(const platform::Error& error) override {
    Left(error.path(), LeftOut::kCannotList, error);
  }
  std::vector<platform::NativePath> files;
  std::vector<platform::NativePath> skipped;
  std::vector<LeftOut> reasons;
  std::vector<platform::Error> errors;

 private:
  void Left(const platform::NativePath& path, LeftOut reason, const platform::Error& error) {
    skipped.push_back(path);
    reasons.push_back(reason);
    errors.push_back(error);
  }
};

// The catalogue of directory, walked with recorder watching.
inline catalogue::Catalogue Walk(const platform::NativePath& directory,
                                 Recorder* recorder = nullptr, unsigned workers = 1) {
  catalogue::Catalogue entries;
  catalogue::WalkDirectory(directory, &entries, recorder, workers);
  return entries;
}
