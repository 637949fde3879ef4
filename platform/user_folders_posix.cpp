// POSIX: the Desktop and Downloads folders from $XDG_CONFIG_HOME/user-dirs.dirs (read bounded),
// else ~/Desktop and ~/Downloads; the profile folder is $HOME.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/data_directories.h"
#include "platform/user_folders.h"

namespace platform {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The first kUserDirsBytes of the file; empty when it cannot be read.
std::string ReadBounded(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return {};
  std::string text(kUserDirsBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

}  // namespace

PlayerFolders PlayerFolderPaths() {
  const std::string home = Variable("HOME");
  const std::string config = XdgConfigHome(Variable("XDG_CONFIG_HOME"), home);
  const std::string dirs = config.empty() ? std::string() : ReadBounded(config + "/user-dirs.dirs");
  PlayerFolders folders;
  folders.desktop = XdgUserDirectory(dirs, "DESKTOP", home);
  folders.downloads = XdgUserDirectory(dirs, "DOWNLOAD", home);
  const bool home_absolute = !home.empty() && home.front() == '/';
  if (folders.desktop.empty() && home_absolute) folders.desktop = home + "/Desktop";
  if (folders.downloads.empty() && home_absolute) folders.downloads = home + "/Downloads";
  folders.profile = ProfileFolder();
  return folders;
}

}  // namespace platform
