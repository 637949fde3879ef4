// Start-up: the image handler, then the main window.
#include "app/my_app.h"

#include <wx/intl.h>

#include "app/my_frame.h"
#include "resources/texts.h"

bool MyApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  wxImage::AddHandler(new wxPNGHandler);
  MyFrame* frame = new MyFrame(wxGetTranslation(texts::kWindowTitle));
  frame->Show(true);
  return true;
}
