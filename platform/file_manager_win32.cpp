// Windows: Explorer opens the file's folder with the file selected (SHOpenFolderAndSelectItems),
// the path parsed by the shell as data.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>  // needs <windows.h> first
// clang-format on

#include <algorithm>

#include "platform/file_manager.h"

namespace platform {

bool ShowFileInFolder(const NativePath& file) {
  NativePath path = FullPath(file);
  std::replace(path.begin(), path.end(), L'/', L'\\');  // the shell parses Windows paths only
  // The shell wants COM on this thread; S_FALSE when it was there already (the window's OLE).
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PIDLIST_ABSOLUTE item = nullptr;
  bool shown = false;
  if (SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr))) {
    shown = SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return shown;
}

}  // namespace platform
