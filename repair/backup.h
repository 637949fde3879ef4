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
  // missing; its parent must exist); a root that is a link is refused. An empty root is
  // root_name inside game, made and entered through the held game folder like any folder a
  // repair writes to. game must outlive this.
  BackupFolder(const platform::Folder& game, const platform::NativePath& root_name,
               platform::NativePath root);

  // Keeps the file name inside the held folder as key in this run's folder (made on first use):
  // by a hard link where the file system allows it (instant, and a later rename over the file
  // leaves it whole), else by a copy that is read back and checked before it takes its name.
  // Every folder of the backup is held as the game's are: nothing is written through a link.
  // The file's place in the installation is not touched. *kept_at gets where it was kept. 0, or
  // the error naming the path concerned.
  platform::Error Keep(const std::u16string& key, const platform::Folder& folder,
                       const platform::NativePath& name, platform::NativePath* kept_at);

  // This run's folder; empty until the first backup.
  const platform::NativePath& folder() const { return m_folder_path; }

 private:
  platform::Error OpenRoot();
  platform::Error MakeRunFolder();

  const platform::Folder& m_game;
  platform::NativePath m_root_name;  // inside the game folder, when m_root is empty
  platform::NativePath m_root;       // elsewhere
  platform::Folder m_root_folder;
  platform::Folder m_run_folder;
  platform::NativePath m_folder_path;
};

}  // namespace repair
