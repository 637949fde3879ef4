// The export command through the window: dialog, walk, status bar, checkfile.dat.
#include <gtest/gtest.h>

#include "catalogue/catalogue_io.h"
#include "gui/gui_support.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

class ExportGui : public testing::Test {
 protected:
  void SetUp() override {
    tree.MakeDir("start");
    tree.Write("game/Tavrin.exe", "abc");
    tree.Write("game/Tavrin_Data/level0", "123456789");
    tree.Write("other/only.txt", "a");
  }
  TempTree tree;
};

TEST_F(ExportGui, ConfirmedExportWritesTheCatalogueSilently) {
  FrameUnderTest frame(tree.Path("start"));
  SeenDirDialog seen;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game"), &seen));
  EXPECT_EQ(seen.message, "Testing directory picker");
  EXPECT_EQ(seen.default_path, AsWorkingDirectory(tree.Path("start")));
  EXPECT_EQ(seen.style, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  EXPECT_EQ(tree.Read("start/checkfile.dat"),
            catalogue::SerializeCatalogue(
                {{u"/Tavrin.exe", 0x352441C2}, {u"/Tavrin_Data/level0", 0xCBF43926}}));
  EXPECT_EQ(frame->GameDirectory(), wxString(tree.Path("game")));
  EXPECT_EQ(frame.StatusText(), wxString(tree.Path("game") + "/Tavrin_Data/level0"))
      << "the last file handled stays in the status bar";
}

TEST_F(ExportGui, SecondExportReplacesTheFirstAndTheDialogOpensOnTheStartDirectory) {
  FrameUnderTest frame(tree.Path("start"));
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")));
  SeenDirDialog seen;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("other"), &seen));
  EXPECT_EQ(seen.default_path, AsWorkingDirectory(tree.Path("start")));
  EXPECT_EQ(tree.Read("start/checkfile.dat"),
            catalogue::SerializeCatalogue({{u"/only.txt", 0xE8B7BE43}}));
  EXPECT_EQ(frame->GameDirectory(), wxString(tree.Path("other")));
}

TEST_F(ExportGui, CancelWritesNothingAndKeepsTheGameDirectory) {
  tree.Write("start/checkfile.dat", "earlier export");
  FrameUnderTest frame(tree.Path("start"));
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")));
  tree.Write("start/checkfile.dat", "earlier export");
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(""));
  EXPECT_EQ(tree.Read("start/checkfile.dat"), "earlier export");
  EXPECT_EQ(frame->GameDirectory(), wxString(tree.Path("game")));
}

TEST_F(ExportGui, UnwritableStartDirectoryShowsTheMessage) {
  FrameUnderTest frame(tree.Path("start"));
  tree.Write("start/checkfile.dat", "earlier export");
  // Neither a temporary file beside it nor the file itself can be opened for writing.
  platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode* error) {
    *error = 13;  // EACCES
    return path.find(TAVRIN_NATIVE("checkfile.dat")) != platform::NativePath::npos;
  };
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), RecordBox(&boxes));
  platform::Faults() = {};
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kCatalogueNotCreated));
  EXPECT_EQ(boxes[0].caption, "Tips dialog");
  EXPECT_EQ(tree.Read("start/checkfile.dat"), "earlier export");
}

TEST_F(ExportGui, FailedWriteShowsTheMessageAndKeepsTheEarlierFile) {
  FrameUnderTest frame(tree.Path("start"));
  tree.Write("start/checkfile.dat", "earlier export");
  platform::Faults().fail_close = [](platform::ErrorCode* error) {
    *error = 28;  // ENOSPC, as a full disk reports on the final flush
    return true;
  };
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), RecordBox(&boxes));
  platform::Faults() = {};
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kCatalogueWriteFailed));
  EXPECT_EQ(tree.Read("start/checkfile.dat"), "earlier export");
  EXPECT_EQ(tree.Names("start"), std::vector<std::string>{"checkfile.dat"});
}

// A game directory the export cannot list gives no catalogue: the earlier one stays, and the
// window says so with the export's one message.
TEST_F(ExportGui, UnlistableGameDirectoryKeepsTheCatalogueAndShowsTheMessage) {
  FrameUnderTest frame(tree.Path("start"));
  tree.Write("start/checkfile.dat", "earlier export");
  const TestPath game = tree.Path("game");
  platform::Faults().fail_list = [game](const platform::NativePath& directory) {
    return directory == game;
  };
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), MaybeBox(&boxes));
  platform::Faults() = {};
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kCatalogueNotCreated));
  EXPECT_EQ(boxes[0].caption, "Tips dialog");
  EXPECT_EQ(tree.Read("start/checkfile.dat"), "earlier export");
  EXPECT_EQ(tree.Names("start"), std::vector<std::string>{"checkfile.dat"});
}

// A directory that lists, with a file that cannot be read, still gives the catalogue of the rest.
TEST_F(ExportGui, UnreadableFileIsLeftOutSilently) {
  FrameUnderTest frame(tree.Path("start"));
  const TestPath unreadable = tree.Path("game/Tavrin.exe");
  platform::Faults().fail_open = [unreadable](const platform::NativePath& path,
                                              platform::ErrorCode* error) {
    *error = 13;  // EACCES
    return path == unreadable;
  };
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), MaybeBox(&boxes));
  platform::Faults() = {};
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(tree.Read("start/checkfile.dat"),
            catalogue::SerializeCatalogue({{u"/Tavrin_Data/level0", 0xCBF43926}}));
}

// A catalogue the user may not write is kept, though the folder would let a rename replace it.
TEST_F(ExportGui, ReadOnlyCatalogueIsKeptAndShowsTheMessage) {
  FrameUnderTest frame(tree.Path("start"));
  tree.Write("start/checkfile.dat", "earlier export");
  // By its name: each system spells the folder of the path it opens in its own way.
  platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode* error) {
    const platform::NativePath name = TAVRIN_NATIVE("checkfile.dat");
    const bool catalogue = path.size() >= name.size() &&
                           path.compare(path.size() - name.size(), name.size(), name) == 0;
    if (catalogue) *error = 13;  // EACCES
    return catalogue;
  };
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), MaybeBox(&boxes));
  platform::Faults() = {};
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kCatalogueNotCreated));
  EXPECT_EQ(tree.Read("start/checkfile.dat"), "earlier export");
  EXPECT_EQ(tree.Names("start"), std::vector<std::string>{"checkfile.dat"});
}

}  // namespace
