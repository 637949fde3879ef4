// What the tests need from the toolkit's native dialogs, which GTK and MSW answer differently:
// one file per toolkit (gtk/toolkit_dialogs.cpp, msw/toolkit_dialogs.cpp), chosen by the build.
#pragma once

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

// The folder the directory dialog opens on, read from the dialog before it is shown.
wxString OpeningFolder(wxDirDialog* dialog);

// Selects path in the file dialog, not shown, as a user would; GetPath() then returns it.
void SelectFile(wxFileDialog* dialog, const wxString& path);

// The style a file dialog reports when the command asked for asked.
long FileDialogStyle(long asked);
