// GUI test helpers, the same on every toolkit; what differs is in <toolkit>/toolkit_dialogs.cpp.
#include "gui/gui_support.h"

#include <filesystem>
#include <stdexcept>

#include "app/wx_path.h"
#include "gui/toolkit_dialogs.h"

namespace {

// wxDirDialog::GetPath returns the protected member m_path when the native dialog was never
// shown; a derived class may name it.
struct DirDialogPath : wxDirDialog {
  static wxString wxDirDialogBase::*Member() { return &DirDialogPath::m_path; }
};

}  // namespace

int AnswerDirDialog::OnInvoked(wxDirDialog* dialog) const {
  if (m_seen != nullptr) {
    m_seen->message = dialog->GetMessage();
    m_seen->default_path = OpeningFolder(dialog);
    m_seen->style = dialog->GetWindowStyleFlag();
  }
  if (m_chosen.empty()) return wxID_CANCEL;
  dialog->*DirDialogPath::Member() = m_chosen;
  return wxID_OK;
}

int AnswerFileDialog::OnInvoked(wxFileDialog* dialog) const {
  m_seen->message = dialog->GetMessage();
  m_seen->wildcard = dialog->GetWildcard();
  m_seen->directory = dialog->GetDirectory();
  m_seen->filename = dialog->GetFilename();
  m_seen->style = dialog->GetWindowStyleFlag();
  if (m_chosen.empty()) return wxID_CANCEL;
  SelectFile(dialog, m_chosen);
  return wxID_OK;
}

namespace fs = std::filesystem;

// TestPath is the system's own path form, so it is a std::filesystem path without conversion.
wxString AsWorkingDirectory(const TestPath& directory) {
  return FromNative(
      fs::path(static_cast<const platform::NativePath&>(directory)).make_preferred().native());
}

FrameUnderTest::FrameUnderTest(const TestPath& start_dir) {
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  if (!error)
    fs::current_path(fs::path(static_cast<const platform::NativePath&>(start_dir)), error);
  if (error) throw std::runtime_error("cannot enter " + std::string(start_dir));
  wxTEST_DIALOG(m_frame = new MyFrame("test"), wxExpectModal<wxMessageDialog>(wxOK));
  fs::current_path(previous, error);
  if (error) throw std::runtime_error("cannot return to the working directory");
}

FrameUnderTest::~FrameUnderTest() { delete m_frame; }

void FrameUnderTest::Click(int id) const {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(m_frame);
  m_frame->GetEventHandler()->ProcessEvent(event);
}

wxString FrameUnderTest::StatusText() const { return m_frame->GetStatusBar()->GetStatusText(0); }
