// The export through the window where a name is bytes: a start directory that is not text.
#include <gtest/gtest.h>

#include "catalogue/catalogue_io.h"
#include "gui/gui_support.h"
#include "support/temp_tree.h"

namespace {

// A start directory whose name is not valid UTF-8 is still the directory written to: no
// conversion for display may turn it into another, existing one.
TEST(ExportGuiPosix, StartDirectoryThatIsNotTextIsWrittenToItself) {
  TempTree tree;
  tree.Write("game/Tavrin.exe", "abc");
  tree.Write("game/Tavrin_Data/level0", "123456789");
  tree.MakeDir("start\xFF");
  tree.MakeDir("start\xEF\xBF\xBD");  // where the lossy form U+FFFD would lead
  FrameUnderTest frame(tree.Path("start\xFF"));
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")));
  EXPECT_EQ(tree.Read("start\xFF/checkfile.dat"),
            catalogue::SerializeCatalogue(
                {{u"/Tavrin.exe", 0x352441C2}, {u"/Tavrin_Data/level0", 0xCBF43926}}));
  EXPECT_TRUE(tree.Names("start\xEF\xBF\xBD").empty());
}

}  // namespace
