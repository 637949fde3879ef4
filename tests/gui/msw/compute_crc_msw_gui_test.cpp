// The checksum command with MSW's file dialog, which returns a typed name whether or not a file
// of that name exists (the command asks for no wxFD_FILE_MUST_EXIST).
#include <gtest/gtest.h>

#include <vector>

#include "gui/gui_support.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

TEST(ComputeCrcMsw, ATypedNameThatDoesNotExistGetsTheCannotOpenMessage) {
  TempTree start;
  TempTree files_dir;
  const wxString typed(files_dir.Path("typed-but-missing.png"));
  FrameUnderTest frame(start.root());
  SeenFileDialog dialog;
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_COMPUTE_CRC), AnswerFileDialog(typed, &dialog), MaybeBox(&boxes),
                MaybeBox(&boxes));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message,
            wxString(texts::Fill(texts::kFileCannotOpen, {{L"path", typed.ToStdWstring()}})));
  EXPECT_EQ(boxes[0].caption, "Tips dialog");
  EXPECT_EQ(boxes[0].style, wxOK | wxICON_INFORMATION);
}

}  // namespace
