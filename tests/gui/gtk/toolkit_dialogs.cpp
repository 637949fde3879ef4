// The GTK dialogs: the folder and the selection live in the native chooser, which loads them
// asynchronously.
#include <dlfcn.h>
#include <wx/app.h>
#include <wx/utils.h>

#include "gui/toolkit_dialogs.h"

// GetPath() returns wx's own member, not the chooser's folder: ask GTK. It is loaded with wx, so
// its development headers are not needed for these two calls.
wxString OpeningFolder(wxDirDialog* dialog) {
  using GetFolder = char* (*)(void* chooser);
  using Free = void (*)(void* memory);
  auto get_folder =
      reinterpret_cast<GetFolder>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
  auto free_memory = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
  if (get_folder == nullptr || free_memory == nullptr) return "<unknown>";
  // The chooser sets its folder asynchronously: let GTK run, in a bounded loop.
  char* folder = nullptr;
  for (int step = 0; step < 200 && folder == nullptr; ++step) {
    folder = get_folder(dialog->GetHandle());
    if (folder == nullptr) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
  }
  if (folder == nullptr) return wxEmptyString;
  wxString path = wxString::FromUTF8(folder);
  free_memory(folder);
  return path;
}

// The chooser loads the file's folder asynchronously; the selection shows once it has.
void SelectFile(wxFileDialog* dialog, const wxString& path) {
  dialog->SetPath(path);
  for (int step = 0; step < 500 && dialog->GetPath().empty(); ++step) {
    wxYield();
    wxMilliSleep(10);
  }
}

// wxGTK's dialog sets its window style once more from the style asked for, after the common code
// added wxFD_OPEN to it.
long FileDialogStyle(long asked) { return asked; }
