// Start-up: the desktop's language for the toolkit, the image handler, then the main window.
#include "app/my_app.h"

#include <wx/intl.h>

#include "app/desktop_language.h"
#include "app/my_frame.h"
#include "resources/texts.h"

wxString MainWindowTitle() { return wxGetTranslation(texts::kWindowTitle); }

bool MyApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  UseDesktopLanguage();
  wxImage::AddHandler(new wxPNGHandler);
  MyFrame* frame = new MyFrame(MainWindowTitle());
  frame->Show(true);
  return true;
}
