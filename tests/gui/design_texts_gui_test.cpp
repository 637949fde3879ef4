// What the window actually shows, compared with the design's texts written out as literals
// (support/design_texts.h): a slip in the text table fails here.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "catalogue/catalogue_io.h"
#include "gui/gui_support.h"
#include "support/design_texts.h"
#include "support/forge_crc.h"
#include "support/temp_tree.h"

namespace {

std::string U8(const wxString& text) { return std::string(text.utf8_str()); }

std::vector<std::string> Messages(const std::vector<SeenBox>& boxes) {
  std::vector<std::string> messages;
  for (const SeenBox& box : boxes) {
    EXPECT_EQ(U8(box.caption), design::kCaption);
    messages.push_back(U8(box.message));
  }
  return messages;
}

struct FaultsReset {
  ~FaultsReset() { platform::Faults() = platform::FaultHooks{}; }
};

TEST(DesignTextsGui, TheWindowItsNoticeItsControlsAndItsDialogs) {
  TempTree start;
  std::vector<SeenBox> notice;
  MyFrame* frame = nullptr;
  wxTEST_DIALOG(frame = new MyFrame(MainWindowTitle()), RecordBox(&notice));
  EXPECT_EQ(U8(frame->GetTitle()), design::kWindowTitle);
  EXPECT_EQ(Messages(notice), std::vector<std::string>{design::kStartupNotice});
  std::vector<std::string> labels;
  for (wxWindow* child : frame->GetChildren()) {
    if (child != frame->GetStatusBar()) labels.push_back(U8(child->GetLabel()));
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{design::kHint, design::kVerifyButton, design::kExportButton,
                                      design::kComputeCrcButton, design::kVersionLabel}));
  delete frame;

  FrameUnderTest window(start.root());
  SeenDirDialog directory;
  wxTEST_DIALOG(window.Click(ID_VERIFY), AnswerDirDialog("", &directory));
  EXPECT_EQ(U8(directory.message), design::kDirPickerMessage);
  EXPECT_EQ(U8(window.StatusText()), design::kVerifying);
  SeenFileDialog file;
  wxTEST_DIALOG(window.Click(ID_COMPUTE_CRC), AnswerFileDialog("", &file));
  EXPECT_EQ(U8(file.message), design::kFilePickerMessage);
  EXPECT_EQ(U8(file.wildcard), design::kFilePickerWildcard);
}

TEST(DesignTextsGui, EveryVerificationReport) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    std::string shown;
  };
  const char* kAssembly = "game/Tavrin_Data/Managed/Assembly-CSharp.dll";
  const std::string kCatalogue = catalogue::SerializeCatalogue({{u"/a.txt", 0x352441C2}});
  const Case cases[] = {
      {"not a game directory", [](const TempTree&) {}, design::kWrongDirectory},
      {"unknown main assembly",
       [&](const TempTree& tree) { tree.Write(kAssembly, "another build"); },
       design::kDataAbnormal},
      {"release without a catalogue",
       [](const TempTree& tree) { tree.Write("game/Launcher.tav", "1.0.9"); },
       design::kNeedNewerTool},
      {"missing file",
       [&](const TempTree& tree) {
         tree.Write("game/Launcher.tav", "1.0.3");
         tree.Write("start/1.0.3", kCatalogue);
       },
       design::kMissingReport + "/a.txt"},
      {"differing file",
       [&](const TempTree& tree) {
         tree.Write("game/Launcher.tav", "1.0.3");
         tree.Write("start/1.0.3", kCatalogue);
         tree.Write("game/a.txt", "abd");
       },
       design::kDifferingReport + "/a.txt"},
      {"correct installation",
       [&](const TempTree& tree) {
         tree.Write(kAssembly, WithCrc("1.0.3 build", 0x4D25F17B));
         tree.Write("start/1.0.3", kCatalogue);
         tree.Write("game/a.txt", "abc");
       },
       design::kVersionCorrect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir("start");
    tree.MakeDir("game");
    c.prepare(tree);
    FrameUnderTest frame(tree.Path("start"));
    std::vector<SeenBox> boxes;
    wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog(tree.Path("game")), MaybeBox(&boxes),
                  MaybeBox(&boxes));
    EXPECT_EQ(Messages(boxes), std::vector<std::string>{c.shown});
  }
}

TEST(DesignTextsGui, ACatalogueThatCannotBeCreated) {
  FaultsReset reset;
  TempTree tree;
  tree.MakeDir("start");
  tree.Write("game/a.txt", "abc");
  platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode* error) {
    *error = EACCES;
    return path.find(TAVRIN_NATIVE("checkfile.dat")) != platform::NativePath::npos;
  };
  FrameUnderTest frame(tree.Path("start"));
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(tree.Path("game")), MaybeBox(&boxes),
                MaybeBox(&boxes));
  EXPECT_EQ(Messages(boxes), std::vector<std::string>{design::kCatalogueNotCreated});
}

TEST(DesignTextsGui, EveryCrashLogAdviceTheFallbackAndTheWrongDirectory) {
  struct Case {
    const char* name;
    const char* log;  // nullptr: no log
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"every marker",
       design::kLogWithEveryMarker.c_str(),
       {design::kAdviceXp, design::kAdvice32Bit, design::kAdvicePatch, design::kAdviceGraphics,
        design::kAdviceVideo}},
      {"no marker", "a quiet log\n", {design::kAdviceFallback}},
      {"no log", nullptr, {design::kWrongDirectory}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree start;
    TempTree game;
    if (c.log != nullptr) game.Write("Tavrin_Data/output_log.txt", c.log);
    FrameUnderTest frame(start.root());
    std::vector<SeenBox> boxes;
    wxTEST_DIALOG(frame.Click(ID_DIAGNOSE_LOG), AnswerDirDialog(game.root()), MaybeBox(&boxes),
                  MaybeBox(&boxes), MaybeBox(&boxes), MaybeBox(&boxes), MaybeBox(&boxes),
                  MaybeBox(&boxes));
    EXPECT_EQ(Messages(boxes), c.shown);
  }
}

}  // namespace
