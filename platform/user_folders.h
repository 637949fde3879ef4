// The folders a file meant for the player goes to when the player is not asked (the assistant's
// support bundle): the Desktop, the Downloads folder and the profile folder, as the system names
// them. On Windows its known folders; elsewhere the XDG user directories (user-dirs.dirs, as
// xdg-user-dirs writes it) with the usual English names below $HOME where it says nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

struct PlayerFolders {
  NativePath desktop;    // empty when the system names none
  NativePath downloads;  // empty when the system names none
  NativePath profile;    // ProfileFolder()
};
PlayerFolders PlayerFolderPaths();

// The most of user-dirs.dirs read: the file xdg-user-dirs writes holds eight short lines.
inline constexpr std::size_t kUserDirsBytes = std::size_t{64} * 1024;

// The folder XDG_<name>_DIR names in the text of a user-dirs.dirs (name "DESKTOP", "DOWNLOAD"),
// as xdg-user-dirs reads it: a line XDG_NAME_DIR="VALUE", VALUE "$HOME/..." (home put in) or an
// absolute path, with "\" escaping the next character; the last such line counts. Empty when no
// line names it, when the value is neither, and when it is home itself (the folder switched
// off). home must be absolute, else only absolute values are taken.
std::string XdgUserDirectory(std::string_view dirs_text, std::string_view name,
                             const std::string& home);

}  // namespace platform
