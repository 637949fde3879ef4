// Showing a file to the user in the system's file manager, its folder opened with the file
// selected: on Windows through the shell (SHOpenFolderAndSelectItems), elsewhere through the
// freedesktop file manager's D-Bus interface (org.freedesktop.FileManager1.ShowItems, which
// Nautilus, Dolphin, Nemo, Caja and Thunar answer).
#pragma once

#include "platform/platform.h"

namespace platform {

// Whether the file manager was asked to show file and accepted; false where there is none to ask
// (then the caller opens the folder alone). file is passed as data, never through a shell.
bool ShowFileInFolder(const NativePath& file);

}  // namespace platform
