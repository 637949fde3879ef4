// Helpers for GUI tests: a frame built with its start-up notice answered, and modal dialog
// expectations that record what the dialogs showed.
#pragma once

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/wx.h>

#include <memory>
#include <string>
#include <vector>

#include "app/my_frame.h"
#include "test_path.h"  // the system's own path form, per system

struct SeenBox {
  wxString message;
  wxString caption;
  long style = 0;
};

// Answers one wxMessageBox with OK and records it.
class RecordBox : public wxExpectModalBase<wxMessageDialog> {
 public:
  explicit RecordBox(std::vector<SeenBox>* seen) : m_seen(seen) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    m_seen->push_back({dialog->GetMessage(), dialog->GetTitle(), dialog->GetMessageDialogStyle()});
    return wxID_OK;
  }

 private:
  std::vector<SeenBox>* m_seen;
};

// Records a message box if one comes; its absence is no failure by itself. Tests compare what
// was recorded, so a box too many or too few fails the comparison instead of the run.
class MaybeBox : public RecordBox {
 public:
  explicit MaybeBox(std::vector<SeenBox>* seen) : RecordBox(seen) { m_isOptional = true; }
};

struct SeenDirDialog {
  wxString message;
  wxString default_path;
  long style = 0;
};

// Answers one wxDirDialog: with wxID_OK and chosen as its path, or with wxID_CANCEL when chosen
// is empty. Records how the dialog was built.
class AnswerDirDialog : public wxExpectModalBase<wxDirDialog> {
 public:
  AnswerDirDialog(const wxString& chosen, SeenDirDialog* seen = nullptr)
      : m_chosen(chosen), m_seen(seen) {}

 protected:
  int OnInvoked(wxDirDialog* dialog) const override;

 private:
  wxString m_chosen;
  SeenDirDialog* m_seen;
};

struct SeenFileDialog {
  wxString message;
  wxString wildcard;
  wxString directory;
  wxString filename;
  long style = -1;
};

// Answers one wxFileDialog: selects chosen and returns wxID_OK, or cancels when chosen is empty.
// Records how the dialog was built.
class AnswerFileDialog : public wxExpectModalBase<wxFileDialog> {
 public:
  AnswerFileDialog(const wxString& chosen, SeenFileDialog* seen) : m_chosen(chosen), m_seen(seen) {}

 protected:
  int OnInvoked(wxFileDialog* dialog) const override;

 private:
  wxString m_chosen;
  SeenFileDialog* m_seen;
};

// directory as the window holds it once the process has entered it: the system's own form of the
// working directory ("\" separators on Windows, as GetCurrentDirectoryW reports it).
wxString AsWorkingDirectory(const TestPath& directory);

// Owns a MyFrame built in working directory start_dir (its start directory), with the start-up
// notice answered; destroys it at the end of the test.
class FrameUnderTest {
 public:
  explicit FrameUnderTest(const TestPath& start_dir);
  ~FrameUnderTest();
  MyFrame* operator->() const { return m_frame; }
  MyFrame* get() const { return m_frame; }

  // Sends a button command with this identifier and runs its handler now.
  void Click(int id) const;
  wxString StatusText() const;

 private:
  MyFrame* m_frame = nullptr;
};
