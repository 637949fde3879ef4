// GUI test helpers.
#include "gui/gui_support.h"

#include <unistd.h>

#include <stdexcept>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace {

// wxDirDialog::GetPath returns the protected member m_path on GTK when the native dialog was
// never shown; a derived class may name it.
struct DirDialogPath : wxDirDialog {
  static wxString wxDirDialogBase::*Member() { return &DirDialogPath::m_path; }
};

// The folder the dialog opens on. GTK keeps it in the native chooser, not in GetPath().
wxString DefaultPath(wxDirDialog* dialog) {
#ifdef __WXGTK__
  // GTK is loaded with wx; its development headers are not needed for these two calls.
  using GetFolder = char* (*)(void* chooser);
  using Free = void (*)(void* memory);
  auto get_folder =
      reinterpret_cast<GetFolder>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
  auto free_memory = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
  if (get_folder == nullptr || free_memory == nullptr) return "<unknown>";
  // The chooser sets its folder asynchronously: let GTK run, in a bounded loop.
  char* folder = nullptr;
  for (int step = 0; step < 200 && folder == nullptr; ++step) {
    folder = get_folder(dialog->GetHandle());
    if (folder == nullptr) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
  }
  if (folder == nullptr) return wxEmptyString;
  wxString path = wxString::FromUTF8(folder);
  free_memory(folder);
  return path;
#else
  return dialog->GetPath();
#endif
}

}  // namespace

int AnswerDirDialog::OnInvoked(wxDirDialog* dialog) const {
  if (m_seen != nullptr) {
    m_seen->message = dialog->GetMessage();
    m_seen->default_path = DefaultPath(dialog);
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
  dialog->SetPath(m_chosen);
  // The GTK chooser loads its folder asynchronously; the selection shows once it has.
  for (int step = 0; step < 500 && dialog->GetPath().empty(); ++step) {
    wxYield();
    wxMilliSleep(10);
  }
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
