// The export through the window where a name is UTF-16: a start directory that is not text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue/catalogue_io.h"
#include "gui/gui_support.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Windows takes any 16-bit units in a name, an unpaired surrogate among them. Such a start
// directory is still the directory written to: no conversion for display may turn it into
// another, existing one.
TEST(ExportGuiWin32, StartDirectoryThatIsNotTextIsWrittenToItself) {
  TempTree tree;
  tree.Write("game/Tavrin.exe", "abc");
  tree.Write("game/Tavrin_Data/level0", "123456789");
  const fs::path start = PathOf(tree.root()) / std::wstring(L"start\xD800");
  std::error_code error;
  fs::create_directory(start, error);
  if (error) GTEST_SKIP() << "this file system refuses such a name: " << error.message();
  tree.MakeDir("start\xEF\xBF\xBD");  // where the lossy form U+FFFD would lead
  FrameUnderTest frame(NativeOf(start));
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")));
  EXPECT_EQ(ReadFile(start / "checkfile.dat"),
            catalogue::SerializeCatalogue(
                {{u"/Tavrin.exe", 0x352441C2}, {u"/Tavrin_Data/level0", 0xCBF43926}}));
  EXPECT_TRUE(tree.Names("start\xEF\xBF\xBD").empty());
}

}  // namespace
