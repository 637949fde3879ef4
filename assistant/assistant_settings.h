// The assistant's per-user settings: a small key=value file, assistant.ini, in the user's
// settings folder (platform::UserConfigDirectory). Today it holds the last game folder.
#pragma once

#include "platform/platform.h"

namespace assistant {

// The settings file; empty when the system names no settings folder.
platform::NativePath SettingsFilePath();

// The game folder remembered last; empty when none is (no file, no such line, unreadable).
platform::NativePath RememberedGameFolder();

// Remembers folder for the next start, creating the settings folder when needed. False when it
// could not be written: the assistant goes on without it.
bool RememberGameFolder(const platform::NativePath& folder);

}  // namespace assistant
