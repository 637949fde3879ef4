// Windows: the Desktop, Downloads and profile known folders.
// clang-format off
#include <windows.h>
// clang-format on

#include "platform/known_folder_win32.h"
#include "platform/user_folders.h"

namespace platform {

namespace {

// The known folders' ids, as Windows documents them (KNOWNFOLDERID).
constexpr GUID kFolderDesktop = {
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr GUID kFolderDownloads = {
    0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

}  // namespace

PlayerFolders PlayerFolderPaths() {
  PlayerFolders folders;
  folders.desktop = KnownFolder(kFolderDesktop);
  folders.downloads = KnownFolder(kFolderDownloads);
  folders.profile = ProfileFolder();
  return folders;
}

}  // namespace platform
