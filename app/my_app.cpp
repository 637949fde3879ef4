// Start-up: the image handler, then the main window.
#include "app/my_app.h"

#include <wx/intl.h>

#include "app/my_frame.h"
#include "resources/texts.h"

wxString MainWindowTitle() { return wxGetTranslation(texts::kWindowTitle); }

bool MyApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  wxImage::AddHandler(new wxPNGHandler);
  MyFrame* frame = new MyFrame(MainWindowTitle());
  frame->Show(true);
  return true;
}
