// The crash-log diagnosis command in the window: its dialog, one box per hit, fallback, cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_support.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

const std::string kLogInGame = "Tavrin_Data/output_log.txt";

std::vector<wxString> Messages(const std::vector<SeenBox>& boxes) {
  std::vector<wxString> messages;
  for (const SeenBox& box : boxes) messages.push_back(box.message);
  return messages;
}

struct GuiCase {
  const char* name;
  const char* log;  // nullptr: the game directory has no log
  std::vector<wxString> shown;
};

TEST(DiagnoseGui, ShowsOneTipBoxPerHitOrTheFallbackOrTheWrongDirectoryText) {
  const std::vector<GuiCase> cases = {
      {"one hit",
       "Initialize engine\r\n    Renderer: Intel(R) HD Graphics 4000\r\n",
       {texts::kAdviceGraphics}},
      {"every hit its own box, in rule order",
       "Intel IsWin32 == True IsXP == True\nIntel",
       {texts::kAdviceXp, texts::kAdvice32Bit, texts::kAdviceGraphics, texts::kAdviceGraphics}},
      {"no hit", "intel\nCrash!!!\n", {texts::kAdviceFallback}},
      {"no log", nullptr, {texts::kWrongDirectory}},
  };
  for (const GuiCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree start;
    TempTree game;
    game.Write("Tavrin.exe", "MZ");  // plays no part: only the log is probed
    if (c.log != nullptr) game.Write(kLogInGame, c.log);
    FrameUnderTest frame(start.root());
    SeenDirDialog dialog;
    std::vector<SeenBox> boxes;
    wxTEST_DIALOG(frame.Click(ID_DIAGNOSE_LOG),
                  AnswerDirDialog(wxString::FromUTF8(game.root()), &dialog), MaybeBox(&boxes),
                  MaybeBox(&boxes), MaybeBox(&boxes), MaybeBox(&boxes), MaybeBox(&boxes),
                  MaybeBox(&boxes));
    EXPECT_EQ(Messages(boxes), c.shown);
    for (const SeenBox& box : boxes) {
      EXPECT_EQ(box.caption, "Tips dialog");
      EXPECT_EQ(box.style, wxOK | wxICON_INFORMATION);
    }
    // The diagnosis form of the game directory dialog: no resize border, on the start directory.
    EXPECT_EQ(dialog.message, "Testing directory picker");
    EXPECT_EQ(dialog.default_path, AsWorkingDirectory(start.root()));
    EXPECT_EQ(dialog.style, wxDEFAULT_DIALOG_STYLE | wxDD_DIR_MUST_EXIST);
    // The chosen directory serves this run only, and the status bar keeps its text.
    EXPECT_EQ(frame->GameDirectory(), "");
    EXPECT_EQ(frame.StatusText(), "");
  }
}

TEST(DiagnoseGui, CancelShowsNothing) {
  TempTree start;
  start.Write(kLogInGame, "IsXP == True\n");  // would be found if the start directory were read
  FrameUnderTest frame(start.root());
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_DIAGNOSE_LOG), AnswerDirDialog(wxEmptyString), MaybeBox(&boxes));
  EXPECT_EQ(Messages(boxes), std::vector<wxString>{});
  EXPECT_EQ(frame->GameDirectory(), "");
  EXPECT_EQ(frame.StatusText(), "");
}

}  // namespace
