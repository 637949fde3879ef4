// GUI test helpers.
#include "gui/gui_support.h"

#include <unistd.h>

#include <stdexcept>

namespace {

// wxDirDialog::GetPath returns the protected member m_path on GTK when the native dialog was
// never shown; a derived class may name it.
struct DirDialogPath : wxDirDialog {
  static wxString wxDirDialogBase::*Member() { return &DirDialogPath::m_path; }
};

}  // namespace

int AnswerDirDialog::OnInvoked(wxDirDialog* dialog) const {
  if (m_seen != nullptr) {
    m_seen->message = dialog->GetMessage();
    m_seen->default_path = dialog->GetPath();
    m_seen->style = dialog->GetWindowStyleFlag();
  }
  if (m_chosen.empty()) return wxID_CANCEL;
  dialog->*DirDialogPath::Member() = m_chosen;
  return wxID_OK;
}

FrameUnderTest::FrameUnderTest(const std::string& start_dir) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(start_dir.c_str()) != 0) {
    throw std::runtime_error("cannot enter " + start_dir);
  }
  wxTEST_DIALOG(m_frame = new MyFrame("test"), wxExpectModal<wxMessageDialog>(wxOK));
  if (chdir(previous) != 0) throw std::runtime_error("cannot return to the working directory");
}

FrameUnderTest::~FrameUnderTest() { delete m_frame; }

void FrameUnderTest::Click(int id) const {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(m_frame);
  m_frame->GetEventHandler()->ProcessEvent(event);
}

wxString FrameUnderTest::StatusText() const { return m_frame->GetStatusBar()->GetStatusText(0); }
