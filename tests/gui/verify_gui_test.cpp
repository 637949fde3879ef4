// The verification command through the window: messages, status bar, what is opened.
#include <gtest/gtest.h>

#include <cerrno>

#include <vector>

#include "catalogue/catalogue_io.h"
#include "gui/gui_support.h"
#include "resources/texts.h"
#include "support/forge_crc.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"
#include "verify/catalogue_search.h"

namespace {

// Drives the verify command by clicking it in a real frame, with hooks answering the directory
// dialog and recording message boxes. Each test first lays out files and a catalogue in a
// temporary tree, because the command reads them during the click; boxes, status text and stored
// directory are compared afterwards. Tests that watch or refuse file opens do so through the
// global platform::Faults(), which the fixture resets. The constant is the CRC-32 of "abc".
constexpr std::uint32_t kAbc = 0x352441C2;
const wxString kAbnormal(texts::kDataAbnormal);

// start/ holds catalogue "1.0.3"; game/ has a marker naming it.
class VerifyGui : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("game/Launcher.tav", "1.0.3");
    tree.MakeDir("start");
  }
  // The hooks set here live in global state and one captures a test's local vector by reference,
  // so they must be gone before the next test. TearDown also runs after a failed ASSERT.
  void TearDown() override { platform::Faults() = {}; }
  // The file name equals the marker text from SetUp; that match is how the command finds the
  // catalogue.
  void Catalogue(const catalogue::Catalogue& entries) {
    tree.Write("start/1.0.3", catalogue::SerializeCatalogue(entries));
  }
  // Runs the command with the game directory chosen; returns the boxes shown (expected count).
  std::vector<SeenBox> Run(FrameUnderTest& frame, int boxes) {
    std::vector<SeenBox> seen;
    // wxTEST_DIALOG fails on a dialog without a hook and on a hook without a dialog, so 0 proves
    // that no box appears. Callers pass 0 or 1, since the other branch expects exactly one box.
    if (boxes == 0) {
      wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog(tree.Path("game")));
    } else {
      wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog(tree.Path("game")), RecordBox(&seen));
    }
    return seen;
  }
  TempTree tree;
};

TEST_F(VerifyGui, CancelShowsNothingAndLeavesTheVerifyingStatus) {
  FrameUnderTest frame(tree.Path("start"));
  SeenDirDialog seen;
  // The empty path plays the cancel. SetUp writes no catalogue, and none is needed here.
  wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog("", &seen));
  EXPECT_EQ(frame.StatusText(), wxString(texts::kVerifying));
  EXPECT_EQ(frame->GameDirectory(), "");
  EXPECT_EQ(seen.style, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  EXPECT_EQ(seen.default_path, AsWorkingDirectory(tree.Path("start")));
}

TEST_F(VerifyGui, AllMatchingShowsVersionCorrectOnceAndTheLastPath) {
  tree.Write("game/a.txt", "abc");
  // The CRC-32 of no bytes is 0, so an empty file matches an entry of 0.
  tree.Write("game/sub/z.bin", "");
  Catalogue({{u"/a.txt", kAbc}, {u"/sub/z.bin", 0}});
  FrameUnderTest frame(tree.Path("start"));
  const std::vector<SeenBox> boxes = Run(frame, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kVersionCorrect));
  EXPECT_EQ(boxes[0].style, wxOK | wxICON_INFORMATION);
  EXPECT_EQ(frame.StatusText(), wxString(tree.Path("game") + "/sub/z.bin"));
  EXPECT_EQ(frame->GameDirectory(), wxString(tree.Path("game")));
}

TEST_F(VerifyGui, OnlyTheFirstProblemIsReportedWithItsRelativePath) {
  struct Case {
    const char* name;
    catalogue::Catalogue entries;
    const char* report;
    const char* status_file;
  };
  // Same length as "abc", so only the checksum can tell them apart. The other files named in the
  // cases are never written.
  tree.Write("game/b.txt", "abd");
  const Case cases[] = {
      {"two missing", {{u"/m1.txt", kAbc}, {u"/m2.txt", kAbc}}, " 缺少文件! /m1.txt", "/m1.txt"},
      {"differing before missing",
       {{u"/b.txt", kAbc}, {u"/c-missing.txt", kAbc}},
       " 文件不一致! /b.txt",
       "/b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogue(c.entries);
    // A new frame for each case keeps the status text of the previous one out of the comparison.
    FrameUnderTest frame(tree.Path("start"));
    const std::vector<SeenBox> boxes = Run(frame, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, kAbnormal + wxString::FromUTF8(c.report));
    // The status still names the first bad file, which shows that checking stopped there: /m1.txt,
    // not /m2.txt.
    EXPECT_EQ(frame.StatusText(), wxString(tree.Path("game") + c.status_file));
  }
}

TEST_F(VerifyGui, UnlistedFilesAreNeverOpened) {
  tree.Write("game/a.txt", "abc");
  tree.Write("game/stray.dll", "x");
  Catalogue({{u"/a.txt", kAbc}});
  std::vector<platform::NativePath> opened;
  // Returning false lets the open go ahead, so this hook only records paths. It is set after the
  // files are written, which keeps the setup out of the list.
  platform::Faults().fail_open = [&](const platform::NativePath& path, platform::ErrorCode*) {
    opened.push_back(path);
    return false;
  };
  FrameUnderTest frame(tree.Path("start"));
  EXPECT_EQ(Run(frame, 1)[0].message, wxString(texts::kVersionCorrect));
  // Without this, the loop below would pass on an empty list.
  EXPECT_FALSE(opened.empty());
  for (const auto& path : opened)
    EXPECT_EQ(path.find(TAVRIN_NATIVE("stray")), platform::NativePath::npos) << path;
}

TEST_F(VerifyGui, ReleaseMessagesAreTheOnlyOnesAndAnEmptyCatalogueShowsNone) {
  struct Case {
    const char* name;
    const char* marker;      // nullptr: remove the marker (and there is no main assembly)
    const wchar_t* message;  // nullptr: no message at all
  };
  const Case cases[] = {
      {"not a game directory", nullptr, texts::kWrongDirectory},
      {"release without a catalogue", "1.0.9", texts::kNeedNewerTool},
      {"empty catalogue", "1.0.3", nullptr},
  };
  // This writes a valid catalogue with no entries for 1.0.3; 1.0.9 has no file in start/, which
  // gives the second case.
  Catalogue({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Remove("game/Launcher.tav");
    if (c.marker != nullptr) tree.Write("game/Launcher.tav", c.marker);
    FrameUnderTest frame(tree.Path("start"));
    const std::vector<SeenBox> boxes = Run(frame, c.message != nullptr ? 1 : 0);
    if (c.message != nullptr) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].message, wxString(c.message));
    }
    // No entry is reached in these cases, so no file path replaces the first status text.
    EXPECT_EQ(frame.StatusText(), wxString(texts::kVerifying));
  }
}

// A half-copied catalogue must not answer "all correct" for a game whose other files it lost.
TEST_F(VerifyGui, DamagedCatalogueIsAnsweredAsNoCatalogue) {
  tree.Write("game/a.txt", "abc");
  const std::string whole =
      catalogue::SerializeCatalogue({{u"/a.txt", 0x352441C2}, {u"/b.txt", 0x352441C2}});
  const std::size_t first_record = 20;  // "/a.txt": 8 + 2 * 6 bytes
  const struct {
    const char* name;
    std::size_t kept;
  } cuts[] = {{"inside /b.txt's checksum", whole.size() - 3},
              {"one byte into /b.txt's length", first_record + 1},
              {"three bytes into /b.txt's length", first_record + 3}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    tree.Write("start/1.0.3", whole.substr(0, cut.kept));
    FrameUnderTest frame(tree.Path("start"));
    const std::vector<SeenBox> boxes = Run(frame, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, wxString(texts::kNeedNewerTool));
  }
}

// A game installed by an administrator: no marker, and none can be created.
TEST_F(VerifyGui, ReadOnlyGameFolderIsVerifiedByItsMainAssembly) {
  tree.Remove("game/Launcher.tav");
  const std::string assembly = WithCrc("assembly", 0x4D25F17B);  // release 1.0.3
  tree.Write("game/Tavrin_Data/Managed/Assembly-CSharp.dll", assembly);
  Catalogue({{u"/Tavrin_Data/Managed/Assembly-CSharp.dll", 0x4D25F17B}});
  const TestPath marker = tree.Path("game/Launcher.tav");
  // True makes the open fail with EACCES, and only the marker's path gets it. The assembly stays
  // readable, so its checksum can identify the release.
  platform::Faults().fail_open = [marker](const platform::NativePath& path,
                                          platform::ErrorCode* error) {
    *error = EACCES;
    return path == marker;
  };
  FrameUnderTest frame(tree.Path("start"));
  const std::vector<SeenBox> boxes = Run(frame, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, wxString(texts::kVersionCorrect));
  EXPECT_FALSE(tree.Exists("game/Launcher.tav"));
}

// The window started from a shortcut or a terminal in another folder: its catalogues lie beside
// the program (a stand-in folder here), the start folder holds none, and no data folder does.
class VerifyGuiStartedElsewhere : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleGame(tree);
    tree.MakeDir("start");
    tree.MakeDir("program");
    const platform::NativePath program = tree.Path("program");
    platform::ProgramDirectoryStandIn() = [program] { return program; };
    // The user's data folder (not on Windows) holds no catalogue. The system's data folders stay
    // as they are: the toolkit finds its own icons there.
    SetVariable("XDG_DATA_HOME", std::string(tree.MakeDir("data-home")).c_str());
  }
  void TearDown() override {
    platform::ProgramDirectoryStandIn() = nullptr;
    SetVariable("XDG_DATA_HOME", nullptr);
  }
  // The one box the verification of game/ shows, the window started in start/.
  wxString OnlyBox() {
    FrameUnderTest frame(tree.Path("start"));
    std::vector<SeenBox> seen;
    wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog(tree.Path("game")), RecordBox(&seen));
    return seen.size() == 1 ? seen[0].message : wxString("boxes: ") << seen.size();
  }
  TempTree tree;
};

TEST_F(VerifyGuiStartedElsewhere, TheCataloguesBesideTheProgramAreUsed) {
  tree.Write("program/1.0.3",
             ReadWholeFile(std::string(TAVRIN_EXAMPLES_DIR) + "/catalogues/1.0.3"));
  EXPECT_EQ(OnlyBox(), wxString(texts::kVersionCorrect));
}

// The command line's order: a catalogue in the start folder comes first. Here it expects another
// Tavrin.exe, so that using it shows.
TEST_F(VerifyGuiStartedElsewhere, TheStartFoldersCatalogueComesFirst) {
  tree.Write("program/1.0.3",
             ReadWholeFile(std::string(TAVRIN_EXAMPLES_DIR) + "/catalogues/1.0.3"));
  tree.Write("start/1.0.3", catalogue::SerializeCatalogue({{u"/Tavrin.exe", kAbc}}));
  EXPECT_EQ(OnlyBox(), kAbnormal + wxString::FromUTF8(" 文件不一致! /Tavrin.exe"));
}

TEST_F(VerifyGuiStartedElsewhere, NoCatalogueAnywhereIsAnsweredAsBefore) {
  for (const platform::NativePath& data : platform::DataDirectories()) {
    const platform::NativePath installed =
        data + TAVRIN_NATIVE("/") + verify::kInstalledCataloguesFolder;
    if (verify::HoldsReleaseCatalogue(installed, verify::StandardVersionTable())) {
      GTEST_SKIP() << "this machine has catalogues installed";
    }
  }
  EXPECT_EQ(OnlyBox(), wxString(texts::kNeedNewerTool));
}

}  // namespace
