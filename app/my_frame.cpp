// The main window: construction, command table and the window's own commands.
#include "app/my_frame.h"

#include <wx/evtloop.h>

#include "app/wx_path.h"
#include "resources/texts.h"

#ifndef wxHAS_IMAGES_IN_RESOURCES
#include "resources/sample.xpm"
#endif

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
  EVT_MENU(wxID_ABOUT, MyFrame::OnAbout)
  EVT_MENU(wxID_EXIT, MyFrame::OnQuit)
  EVT_BUTTON(ID_DIAGNOSE_LOG, MyFrame::OnDiagnoseLog)
  EVT_BUTTON(ID_VERIFY, MyFrame::OnVerify)
  EVT_BUTTON(ID_EXPORT, MyFrame::OnExport)
  EVT_BUTTON(ID_COMPUTE_CRC, MyFrame::OnComputeCrc)
wxEND_EVENT_TABLE()

MyFrame::MyFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxFrameNameStr) {
  m_versionTable = verify::StandardVersionTable();
  m_crcPolynomial = checksum::kCrcPolynomial;
  BuildCrcTable();
  SetSize(200, 220);
  const platform::NativePath working_directory = platform::CurrentDirectory();
  SetIcon(wxICON(sample));
  m_startDirectory = working_directory;

  new wxStaticText(this, wxID_ANY, texts::kHint, wxPoint(0, 85), wxDefaultSize, 0);
  new wxButton(this, ID_VERIFY, texts::kVerifyButton, wxPoint(0, 130), wxSize(200, 30), 0);
  new wxButton(this, ID_EXPORT, texts::kExportButton, wxPoint(0, 170), wxSize(10, 10), 0);
  new wxButton(this, ID_COMPUTE_CRC, texts::kComputeCrcButton, wxPoint(100, 170), wxSize(10, 10),
               0);
  new wxStaticText(this, wxID_ANY, texts::kVersionLabel, wxPoint(140, 0), wxDefaultSize, 0);

  CreateStatusBar();
  SetBackgroundColour(*wxWHITE);
  ShowTip(texts::kStartupNotice);
}

wxString MyFrame::GameDirectory() const { return FromNative(m_gameDirectory); }

wxString MyFrame::StartDirectory() const { return FromNative(m_startDirectory); }

void MyFrame::OnQuit(wxCommandEvent& WXUNUSED(event)) { Close(true); }

void MyFrame::OnAbout(wxCommandEvent& WXUNUSED(event)) {}

void MyFrame::ShowTip(const wxString& text) {
  wxMessageBox(text, texts::kCaption, wxOK | wxICON_INFORMATION, this);
}

bool MyFrame::ChooseGameDirectory(bool resizable, wxString* path) {
  const long style = resizable ? (wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST)
                               : (wxDEFAULT_DIALOG_STYLE | wxDD_DIR_MUST_EXIST);
  wxDirDialog dialog(this, texts::kDirPickerMessage, FromNative(m_startDirectory), style);
  if (dialog.ShowModal() != wxID_OK) return false;
  *path = dialog.GetPath();
  return true;
}

void MyFrame::ShowStatusNow(const wxString& text) {
  Refresh();
  GetStatusBar()->SetStatusText(text, 0);
  Update();
  // Let pending paint events run, but no user input: the command is still working.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}
