// Keeping the old files a repair replaces: one folder per run, named for its UTC date and time,
// holding each old file under its key's path.
#pragma once

#include <chrono>
#include <string>

#include "platform/platform.h"

namespace repair {

// The UTC date and time as a folder name that sorts in time order and is valid on every system:
// "20261216T110244Z".
platform::NativePath TimestampName(std::chrono::system_clock::time_point when);

class BackupFolder {
 public:
  // Backups go into a new folder named for the time of the first one, inside root (made when
  // missing; its parent must exist). A root that is a link is refused.
  explicit BackupFolder(platform::NativePath root) : m_root(std::move(root)) {}

  // Keeps the file at path as key in this run's folder (made on first use): by a hard link where
  // the file system allows it (instant, and a later rename over path leaves it whole), else by a
  // copy that is read back and checked. The file's place in the installation is not touched.
  // *kept_at gets where it was kept. 0, or the error naming the path concerned.
  platform::Error Keep(const std::u16string& key, const platform::NativePath& path,
                       platform::NativePath* kept_at);

  // This run's folder; empty until the first backup.
  const platform::NativePath& folder() const { return m_folder; }

 private:
  platform::Error MakeRunFolder();

  platform::NativePath m_root;
  platform::NativePath m_folder;
};

}  // namespace repair
