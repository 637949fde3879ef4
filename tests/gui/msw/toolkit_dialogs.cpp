// The MSW dialogs: the native dialog is made only inside ShowModal, from what wx holds, so wx's
// own members are what the user would see and get.
#include "gui/toolkit_dialogs.h"

// The path the folder chooser is started on, as wx hands it over: "\" separators, no trailing
// one (wxDirDialog::SetPath makes that form).
wxString OpeningFolder(wxDirDialog* dialog) { return dialog->GetPath(); }

// The path comes back exactly as chosen; a typed name need not exist.
void SelectFile(wxFileDialog* dialog, const wxString& path) { dialog->SetPath(path); }

// wx's common code marks a dialog asked for neither opening nor saving as an open dialog.
long FileDialogStyle(long asked) {
  return (asked & (wxFD_OPEN | wxFD_SAVE)) != 0 ? asked : asked | wxFD_OPEN;
}
