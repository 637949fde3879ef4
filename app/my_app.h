// The application object.
#pragma once

#include <wx/wx.h>

class MyApp : public wxApp {
 public:
  bool OnInit() override;
};

wxDECLARE_APP(MyApp);

// The main window's title, through the translation lookup (only the toolkit's own catalogue is
// loaded, and it does not hold the title, so the text comes back as it is).
wxString MainWindowTitle();
