// The assistant's repair end to end: the source chosen, the plan of a dry run, the question, the
// core's repair on the worker, and the report with the backup folder and the final check.
#include <gtest/gtest.h>
#include <wx/testing.h>

#include <filesystem>
#include <vector>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "gui/assistant_gui_support.h"
#include "gui/gui_support.h"
#include "repair/pack_writer.h"
#include "resources/assistant_repair_texts.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using assistant::AssistantFrame;

// Answers the question before the repair with answer, recording what it asked.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog> {
 public:
  AnswerQuestion(int answer, std::vector<SeenBox>* seen) : m_answer(answer), m_seen(seen) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    m_seen->push_back({dialog->GetMessage(), dialog->GetTitle(), dialog->GetMessageDialogStyle()});
    return m_answer;
  }

 private:
  int m_answer;
  std::vector<SeenBox>* m_seen;
};

// The sample game with UnityPlayer.dll changed and Tavrin_Data/level0 missing; good/ a copy of
// the sound game; the catalogue in the tree's root.
class AssistantRepairGui : public testing::Test {
 protected:
  void SetUp() override { CopyBrokenSampleInstallation(tree); }
  // A folder of the tree as the system spells it, as a dialog would give it.
  wxString Folder(const std::string& name) const { return Normalized(FromNative(tree.Path(name))); }
  AssistantFramePtr Frame() {
    return AssistantFramePtr(new AssistantFrame({ToNative(Folder("game")), tree.root()}));
  }
  wxArrayString Lines(const AssistantFrame* frame) const {
    return wxSplit(frame->ResultText(), '\n', '\0');
  }
  // Chooses the source with its dialog, answers the question (when asked) and waits until the
  // window is idle again.
  template <typename SourceAnswer>
  std::vector<SeenBox> Repair(AssistantFrame* frame, int button, SourceAnswer source, int answer) {
    std::vector<SeenBox> seen;
    auto run = [&] { ClickAndWait(frame, button); };
    wxTEST_DIALOG(run(), source, AnswerQuestion(answer, &seen));
    return seen;
  }
  void ExpectRepaired() const {
    EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));
    EXPECT_EQ(tree.Read("game/Tavrin_Data/level0"), tree.Read("good/Tavrin_Data/level0"));
  }
  TempTree tree;
};

TEST_F(AssistantRepairGui, FolderRepairAfterYesNamesEachFileTheBackupAndTheFinalCheck) {
  AssistantFramePtr frame = Frame();
  const std::vector<SeenBox> asked = Repair(frame.get(), assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER,
                                            AnswerDirDialog(Folder("good")), wxID_YES);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].message.Contains(L"修复 2 个文件")) << asked[0].message;
  EXPECT_TRUE(asked[0].message.Contains(Folder("good"))) << asked[0].message;
  EXPECT_EQ(asked[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
  const wxArrayString lines = Lines(frame.get());
  ASSERT_EQ(lines.size(), 5u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"修复完成：已修复 2 个文件。");
  EXPECT_EQ(lines[1], L"已修复：/Tavrin_Data/level0");
  EXPECT_EQ(lines[2], L"已修复：/UnityPlayer.dll");
  EXPECT_TRUE(lines[3].StartsWith(L"原文件已备份到：" + Folder("game"))) << lines[3];
  EXPECT_EQ(lines[4], wxString(texts::kAssistantAfterGood));
  ExpectRepaired();
}

TEST_F(AssistantRepairGui, DecliningShowsThePlanAndChangesNothing) {
  tree.Remove("good/Tavrin_Data/level0");
  AssistantFramePtr frame = Frame();
  const std::vector<SeenBox> asked = Repair(frame.get(), assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER,
                                            AnswerDirDialog(Folder("good")), wxID_NO);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].message.Contains(L"修复 1 个文件")) << asked[0].message;
  const wxArrayString lines = Lines(frame.get());
  ASSERT_EQ(lines.size(), 4u) << frame->ResultText();
  EXPECT_EQ(lines[0], wxString(texts::kAssistantNotRepaired));
  EXPECT_EQ(lines[1], L"修复计划：1 个文件可以修复，1 个文件无法修复。");
  EXPECT_EQ(lines[2], L"无法修复（修复来源中没有此文件）：/Tavrin_Data/level0");
  EXPECT_EQ(lines[3], L"可以修复：/UnityPlayer.dll");
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), "changed");
  EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup")) << "the plan writes nothing";
}

TEST_F(AssistantRepairGui, PackRepairTakesTheZipChosen) {
  repair::PackRequest request;
  request.good_game = tree.Path("good");
  request.catalogue_folder = tree.root();
  request.release = "1.0.3";
  request.keys = {u"/UnityPlayer.dll", u"/Tavrin_Data/level0"};
  request.output = tree.Path("pack.zip");
  ASSERT_EQ(repair::WritePack(request).status, repair::PackWriteStatus::kWritten);
  fs::remove_all(fs::path(static_cast<const platform::NativePath&>(tree.Path("good"))));
  AssistantFramePtr frame = Frame();
  SeenFileDialog chooser;
  Repair(frame.get(), assistant::ID_ASSISTANT_REPAIR_FROM_PACK,
         AnswerFileDialog(FromNative(tree.Path("pack.zip")), &chooser), wxID_YES);
  EXPECT_EQ(chooser.wildcard, wxString(texts::kAssistantPackWildcard));
  const wxArrayString lines = Lines(frame.get());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], L"修复完成：已修复 2 个文件。") << frame->ResultText();
  EXPECT_EQ(lines.Last(), wxString(texts::kAssistantAfterGood));
}

TEST_F(AssistantRepairGui, NothingToAskWhenTheSourceIsRefusedOrTheGameIsSound) {
  tree.Write("notes.zip", "not a zip at all");
  AssistantFramePtr frame = Frame();
  SeenFileDialog chooser;
  wxTEST_DIALOG(ClickAndWait(frame.get(), assistant::ID_ASSISTANT_REPAIR_FROM_PACK),
                AnswerFileDialog(FromNative(tree.Path("notes.zip")), &chooser));
  EXPECT_EQ(frame->ResultText(), L"无法修复：所选的文件不是修复包。");
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), "changed");

  AssistantFramePtr sound(new AssistantFrame({ToNative(Folder("good")), tree.root()}));
  wxTEST_DIALOG(ClickAndWait(sound.get(), assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER),
                AnswerDirDialog(Folder("game")));
  EXPECT_EQ(sound->ResultText(), wxString(texts::kAssistantNothingToRepair));
}

}  // namespace
