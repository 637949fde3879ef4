// The application object.
#pragma once

#include <wx/wx.h>

class MyApp : public wxApp {
 public:
  bool OnInit() override;
};

wxDECLARE_APP(MyApp);

// The main window's title, through the translation lookup (no translations are installed, so the
// text comes back as it is).
wxString MainWindowTitle();
