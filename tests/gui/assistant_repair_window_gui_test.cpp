// The assistant's window around a repair: the bar and line while it writes, a close that waits for
// a repair and one that cancels a check, and repair packs dropped on the window.
#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <vector>

#include "gui/assistant_repair_gui_support.h"
#include "resources/assistant_repair_texts.h"

namespace {

using assistant::AssistantFrame;

class AssistantRepairWindow : public AssistantRepairGui {
 protected:
  // Chooses good/, answers yes, and runs the events until the repair is held after its first
  // file.
  void RepairUntilHeld(AssistantFrame* frame, Hold* hold) {
    frame->Repairs().after_file = [hold](std::uint64_t files) { hold->Reach(files, 1); };
    std::vector<SeenBox> asked;
    auto start = [&] {
      Click(frame, assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER);
      EXPECT_TRUE(RunEventsUntil([hold] { return hold->Held(); }));
    };
    wxTEST_DIALOG(start(), AnswerDirDialog(Folder("good")), AnswerQuestion(wxID_YES, &asked));
    ASSERT_EQ(asked.size(), 1u);
  }
  // Drops files on the window as a drag would hand them to its drop target.
  bool Drop(AssistantFrame* frame, const std::vector<wxString>& files) {
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    EXPECT_NE(target, nullptr);
    wxArrayString dropped;
    for (const wxString& file : files) dropped.Add(file);
    return target != nullptr && target->OnDropFiles(0, 0, dropped);
  }
};

TEST_F(AssistantRepairWindow, TheBarAndLineTellTheFilesAndBytesWrittenWhileTheRepairRuns) {
  const std::uint64_t level0 = tree.Read("good/Tavrin_Data/level0").size();
  const std::uint64_t total = level0 + tree.Read("good/UnityPlayer.dll").size();
  Hold hold;  // outlives the frame, whose worker calls it
  AssistantFramePtr frame = Frame();
  RepairUntilHeld(frame.get(), &hold);
  // The files are dealt with in key order: /Tavrin_Data/level0 first.
  texts::AssistantProgress first;
  first.files = 1;
  first.total_files = 2;
  first.bytes = level0;
  first.total_bytes = total;
  const wxString expected = texts::AssistantRepairProgressText(first);
  EXPECT_TRUE(RunEventsUntil([&] { return frame->ProgressText().StartsWith(expected); }))
      << frame->ProgressText() << " for " << expected;
  EXPECT_EQ(frame->ProgressPercent(), static_cast<int>(level0 * 100 / total));
  EXPECT_TRUE(frame->IsBusy());
  WritePack();
  EXPECT_FALSE(Drop(frame.get(), {Folder("pack.zip")})) << "a drop while busy starts nothing";
  EXPECT_TRUE(frame->ProgressText().StartsWith(expected)) << frame->ProgressText();
  hold.Release();
  EXPECT_TRUE(RunEventsUntil([&] { return !frame->IsBusy(); }));
  EXPECT_EQ(Lines(frame.get())[0], L"修复完成：已修复 2 个文件。") << frame->ResultText();
  EXPECT_EQ(hold.last, 2u);
}

TEST_F(AssistantRepairWindow, CloseDuringARepairWaitsForItsEndAndThenCloses) {
  Hold hold;
  AssistantFramePtr frame = Frame();
  RepairUntilHeld(frame.get(), &hold);
  EXPECT_FALSE(frame->Close()) << "vetoed";
  EXPECT_EQ(frame->ProgressText(), wxString(texts::kAssistantCloseAfterRepair));
  EXPECT_FALSE(wxPendingDelete.Member(frame.get()));
  // From here the window is wx's to delete, in the idle time the events below give it.
  const wxWeakRef<AssistantFrame> window(frame.release());
  hold.Release();
  EXPECT_TRUE(RunEventsUntil([&] { return !window || wxPendingDelete.Member(window.get()); }))
      << "the window closes itself once the repair ends";
  ExpectRepaired();
}

TEST_F(AssistantRepairWindow, CloseDuringACheckCancelsItAndCloses) {
  Hold hold;
  AssistantFramePtr frame = Frame();
  frame->Worker().after_entry = [&hold](std::uint64_t checked) { hold.Reach(checked, 1); };
  Click(frame.get(), assistant::ID_ASSISTANT_CHECK);
  ASSERT_TRUE(RunEventsUntil([&] { return hold.Held(); }));
  EXPECT_TRUE(frame->Close());
  EXPECT_TRUE(wxPendingDelete.Member(frame.get()));
  EXPECT_TRUE(frame->Worker().CancelRequested()) << "the close cancelled the check";
  wxPendingDelete.DeleteObject(frame.get());
  hold.Release();
  frame.reset();  // joins the check
  EXPECT_EQ(hold.last, 1u) << "the check stopped after the entry it was checking";
}

TEST_F(AssistantRepairWindow, AZipDroppedStartsItsRepairAsIfChosen) {
  WritePack();
  AssistantFramePtr frame = Frame();
  std::vector<SeenBox> asked;
  auto drop = [&] {
    EXPECT_TRUE(Drop(frame.get(), {Folder("pack.zip")}));
    EXPECT_TRUE(RunEventsUntil([&] { return !frame->IsBusy(); }));
  };
  bool dropped_while_asked = true;
  const auto drop_again = [&] { dropped_while_asked = Drop(frame.get(), {Folder("pack.zip")}); };
  wxTEST_DIALOG(drop(), AnswerQuestion(wxID_YES, &asked, drop_again));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(dropped_while_asked) << "a drop behind the question starts nothing";
  EXPECT_TRUE(asked[0].message.Contains(Folder("pack.zip"))) << asked[0].message;
  EXPECT_EQ(Lines(frame.get())[0], L"修复完成：已修复 2 个文件。") << frame->ResultText();
  ExpectRepaired();
}

TEST_F(AssistantRepairWindow, DropsThatAreNoSinglePackAreRefusedInOneSentence) {
  WritePack();
  tree.Write("notes.txt", "not a pack");
  tree.MakeDir("folder.zip");
  struct Case {
    const char* name;
    std::vector<wxString> files;
    const wchar_t* expected;
  };
  const std::vector<Case> cases = {
      {"two packs", {Folder("pack.zip"), Folder("pack.zip")}, texts::kAssistantDropOneFile},
      {"a text file", {Folder("notes.txt")}, texts::kAssistantDropNotAPack},
      {"a folder named .zip", {Folder("folder.zip")}, texts::kAssistantDropNotAPack},
  };
  for (const Case& c : cases) {
    AssistantFramePtr frame = Frame();
    EXPECT_FALSE(Drop(frame.get(), c.files)) << c.name;
    EXPECT_FALSE(frame->IsBusy()) << c.name;
    EXPECT_EQ(frame->ProgressText(), wxString(c.expected)) << c.name;
    ExpectUntouched();
  }
}

}  // namespace
