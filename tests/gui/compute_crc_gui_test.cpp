// The single-file checksum command in the window: its file dialog, the result box, cancel.
#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include <cerrno>
#include <string>
#include <vector>

#include "checksum/file_crc.h"
#include "gui/gui_support.h"
#include "gui/toolkit_dialogs.h"
#include "platform/path_text.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

// Puts the platform's fault hooks back when a test ends.
struct FaultsReset {
  ~FaultsReset() { platform::Faults() = platform::FaultHooks{}; }
};

TEST(ComputeCrcGui, AKnownFileShowsItsPathAndCrc) {
  struct Known {
    std::string bytes;
    const char* crc;  // as shown: 8 upper-case hex digits
  };
  // Check values of CRC-32/ISO-HDLC; the empty file keeps its leading zeros.
  const std::vector<Known> files = {{"123456789", "CBF43926"}, {"", "00000000"}, {"a", "E8B7BE43"}};
  TempTree start;
  TempTree files_dir;
  FrameUnderTest frame(start.root());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const wxString path =
        wxString::FromUTF8(files_dir.Write("file" + std::to_string(i) + ".bin", files[i].bytes));
    SeenFileDialog dialog;
    std::vector<SeenBox> boxes;
    wxTEST_DIALOG(frame.Click(ID_COMPUTE_CRC), AnswerFileDialog(path, &dialog), MaybeBox(&boxes),
                  MaybeBox(&boxes));
    ASSERT_EQ(boxes.size(), 1u) << files[i].crc;
    EXPECT_EQ(boxes[0].message, path + "\nCRC32: " + files[i].crc);
    EXPECT_EQ(boxes[0].caption, "Tips dialog");
    EXPECT_EQ(boxes[0].style, wxOK | wxICON_INFORMATION);
  }
  EXPECT_EQ(frame.StatusText(), "");
  EXPECT_EQ(frame->GameDirectory(), "");
}

TEST(ComputeCrcGui, CancelShowsNothingAndTheDialogIsBuiltAsAsked) {
  TempTree start;
  FrameUnderTest frame(start.root());
  SeenFileDialog dialog;
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_COMPUTE_CRC), AnswerFileDialog(wxEmptyString, &dialog),
                MaybeBox(&boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(frame.StatusText(), "");
  // Built as the command asks: every file listed, a typed name need not exist, no default.
  EXPECT_EQ(dialog.message, "Open a file");
  EXPECT_EQ(dialog.wildcard, "PNG files (*.*)|*.*");
  EXPECT_EQ(dialog.style, FileDialogStyle(0));
  EXPECT_EQ(dialog.filename, "");
  EXPECT_EQ(dialog.directory, "");
  EXPECT_EQ(frame->GameDirectory(), "");
}

TEST(ComputeCrcGui, AFileThatCannotBeOpenedGetsAShortMessage) {
  FaultsReset reset;
  TempTree start;
  TempTree files_dir;
  const std::string chosen = files_dir.Write("locked.bin", "locked by another program");
  platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode* error) {
    if (path != platform::FromUtf8(chosen)) return false;
    *error = EACCES;
    return true;
  };
  FrameUnderTest frame(start.root());
  SeenFileDialog dialog;
  std::vector<SeenBox> boxes;
  const wxString path = wxString::FromUTF8(chosen);
  wxTEST_DIALOG(frame.Click(ID_COMPUTE_CRC), AnswerFileDialog(path, &dialog), MaybeBox(&boxes),
                MaybeBox(&boxes));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message,
            wxString(texts::Fill(texts::kFileCannotOpen, {{L"path", path.ToStdWstring()}})));
  EXPECT_EQ(boxes[0].caption, "Tips dialog");
}

// GTK's chooser cannot select a name that does not exist, so a typed missing name is checked
// where the command sends it: the core's whole-file checksum.
TEST(ComputeCrcGui, AMissingTypedNameCannotBeOpened) {
  TempTree files_dir;
  const checksum::FileCrc result =
      checksum::CrcOfFile(platform::FromUtf8(files_dir.Path("typed-but-missing.png")));
  EXPECT_EQ(result.status, checksum::FileCrcStatus::kCannotOpen);
  EXPECT_EQ(result.error.code(), ENOENT);
}

}  // namespace
