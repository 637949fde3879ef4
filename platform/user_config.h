// The per-user folder where this tool keeps its settings: $XDG_CONFIG_HOME/tavrin-doctor (else
// ~/.config/tavrin-doctor) on POSIX, %APPDATA%\tavrin-doctor on Windows.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace platform {

// The folder (not created here); empty when the system names no place for it.
NativePath UserConfigDirectory();

// name inside UserConfigDirectory, joined by this system's separator; empty when that is.
NativePath UserConfigFile(const NativeChar* name);

// Seam for tests: when set, UserConfigDirectory returns what it gives instead, so a test never
// writes into the user's own settings. Null in production.
std::function<NativePath()>& UserConfigDirectoryStandIn();

}  // namespace platform
