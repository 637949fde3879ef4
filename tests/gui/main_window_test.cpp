// The main window as built: notice first, size, controls, status bar, background, commands.
#include <gtest/gtest.h>

#include <vector>

#include "gui/gui_support.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

// Builds the main frame and reads its state back through wxWidgets getters, without an event loop.
// The notice test constructs MyFrame itself to record the message box, whereas the others use
// FrameUnderTest, which answers that box and makes the temporary directory current during
// construction. Commands are sent straight to the frame's event handler, so their effects can be
// checked on the next line.
TEST(MainWindow, StartupNoticeComesFirstWithItsTextCaptionAndStyle) {
  TempTree start;
  std::vector<SeenBox> seen;
  MyFrame* frame = nullptr;
  // The constructor itself opens the modal notice, so it has to run inside wxTEST_DIALOG, which
  // answers the box.
  wxTEST_DIALOG(frame = new MyFrame("title"), RecordBox(&seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, wxString(texts::kStartupNotice));
  EXPECT_EQ(seen[0].caption, "Tips dialog");
  EXPECT_EQ(seen[0].style, wxOK | wxICON_INFORMATION);
  EXPECT_FALSE(frame->IsShown()) << "the window appears only after the notice";
  delete frame;
}

TEST(MainWindow, SizeBackgroundStatusBarAndStartDirectory) {
  TempTree start;
  FrameUnderTest frame(start.root());
  EXPECT_EQ(frame->GetSize(), wxSize(200, 220));
  EXPECT_EQ(frame->GetBackgroundColour(), *wxWHITE);
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);
  EXPECT_EQ(frame.StatusText(), "");
  EXPECT_EQ(frame->StartDirectory(), AsWorkingDirectory(start.root()));
  // The game directory stays empty until a folder has been chosen.
  EXPECT_EQ(frame->GameDirectory(), "");
  EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
  EXPECT_EQ(frame->GetWindowStyleFlag(), wxDEFAULT_FRAME_STYLE);
}

TEST(MainWindow, StartDirectoryIsTheWholeWorkingDirectoryHoweverLong) {
  TempTree start;
  std::string deep = "";
  // Six names of 60 letters, 'a' to 'f', with five slashes add 365 characters below the root,
  // while each single name stays short enough for usual file systems.
  for (int i = 0; i < 6; ++i) deep += (i ? "/" : "") + std::string(60, 'a' + i);  // > 260 chars
  const TestPath long_dir = start.MakeDir(deep);
  ASSERT_GT(long_dir.size(), 300u);
  FrameUnderTest frame(long_dir);
  EXPECT_EQ(frame->StartDirectory(), AsWorkingDirectory(long_dir));
}

// One expected child of the frame. wxID_ANY and wxDefaultSize also act as switches: the loop skips
// the id or size check for a row that holds them.
struct ControlCase {
  wxClassInfo* type;
  int id;  // wxID_ANY: matched by label
  const wchar_t* label;
  wxPoint position;
  wxSize size;  // wxDefaultSize: fits the text
};

TEST(MainWindow, FiveControlsWithTheirClassesLabelsPositionsAndSizes) {
  TempTree start;
  FrameUnderTest frame(start.root());
  const ControlCase cases[] = {
      {wxCLASSINFO(wxStaticText), wxID_ANY, texts::kHint, {0, 85}, wxDefaultSize},
      {wxCLASSINFO(wxButton), ID_VERIFY, texts::kVerifyButton, {0, 130}, {200, 30}},
      {wxCLASSINFO(wxButton), ID_EXPORT, texts::kExportButton, {0, 170}, {10, 10}},
      {wxCLASSINFO(wxButton), ID_COMPUTE_CRC, texts::kComputeCrcButton, {100, 170}, {10, 10}},
      {wxCLASSINFO(wxStaticText), wxID_ANY, texts::kVersionLabel, {140, 0}, wxDefaultSize},
  };
  std::vector<wxWindow*> controls;
  for (wxWindow* child : frame->GetChildren()) {
    // The status bar is a child of the frame too and would otherwise count as a sixth control.
    if (child != frame->GetStatusBar()) controls.push_back(child);
  }
  // Must stop the test on a mismatch, since the loop indexes controls up to 4.
  ASSERT_EQ(controls.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const ControlCase& want = cases[i];
    wxWindow* control = controls[i];  // created in this order
    SCOPED_TRACE(wxString(want.label).utf8_str().data());
    EXPECT_TRUE(control->IsKindOf(want.type));
    if (want.id != wxID_ANY) {
      EXPECT_EQ(control->GetId(), want.id);
    }
    EXPECT_EQ(control->GetLabel(), wxString(want.label));
    EXPECT_EQ(control->GetPosition(), want.position);
    if (want.size != wxDefaultSize) {
      EXPECT_EQ(control->GetSize(), want.size);
    }
    // The two masked flags are tolerated; any other style bit on a control fails the check.
    EXPECT_EQ(control->GetWindowStyleFlag() & ~(wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE), 0)
        << "style";
  }
}

TEST(MainWindow, AboutChangesNothingAndExitClosesTheWindow) {
  TempTree start;
  FrameUnderTest frame(start.root());
  wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
  frame->GetEventHandler()->ProcessEvent(about);
  EXPECT_EQ(frame->GetSize(), wxSize(200, 220));
  EXPECT_FALSE(wxPendingDelete.Member(frame.get()));

  // Closing only queues the frame in wxPendingDelete, and with no event loop running to empty that
  // list the frame is still valid below.
  wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
  frame->GetEventHandler()->ProcessEvent(quit);
  EXPECT_TRUE(wxPendingDelete.Member(frame.get())) << "Close(true) schedules the destruction";
  // Takes the entry off the list without destroying the frame, which leaves FrameUnderTest as its
  // only owner.
  wxPendingDelete.DeleteObject(frame.get());  // the fixture deletes it
}

}  // namespace
