// What the assistant's repair tests share: the question before the repair answered, a worker held
// at a known point, and the broken sample installation with a good copy and a pack made of it.
#pragma once

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "gui/assistant_gui_support.h"
#include "gui/gui_support.h"
#include "repair/pack_writer.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

// Answers the question before the repair with answer, recording what it asked; while_asked, when
// given, runs while the question is shown.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog> {
 public:
  AnswerQuestion(int answer, std::vector<SeenBox>* seen, std::function<void()> while_asked = {})
      : m_answer(answer), m_seen(seen), m_while_asked(std::move(while_asked)) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    m_seen->push_back({dialog->GetMessage(), dialog->GetTitle(), dialog->GetMessageDialogStyle()});
    if (m_while_asked) m_while_asked();
    return m_answer;
  }

 private:
  int m_answer;
  std::vector<SeenBox>* m_seen;
  std::function<void()> m_while_asked;
};

// Holds a worker at a known point until the test lets it go on: the worker waits on a condition,
// never a clock (the time limit is a safety net only).
class Hold {
 public:
  // Called on the worker's thread: holds it when count reaches at.
  void Reach(std::uint64_t count, std::uint64_t at) {
    last = count;
    if (count != at) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_held = true;
    m_go.wait_for(lock, std::chrono::milliseconds(kLongestWorkMs), [this] { return m_released; });
  }
  bool Held() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_released = true;
    }
    m_go.notify_all();
  }
  std::atomic<std::uint64_t> last{0};  // the count the worker reached last

 private:
  std::mutex m_mutex;
  std::condition_variable m_go;
  bool m_held = false;
  bool m_released = false;
};

// The sample game with UnityPlayer.dll changed and Tavrin_Data/level0 missing; good/ a copy of
// the sound game; the catalogue in the tree's root.
class AssistantRepairGui : public testing::Test {
 protected:
  void SetUp() override { CopyBrokenSampleInstallation(tree); }
  // A folder of the tree as the system spells it, as a dialog would give it.
  wxString Folder(const std::string& name) const { return Normalized(FromNative(tree.Path(name))); }
  AssistantFramePtr Frame() {
    return AssistantFramePtr(
        new assistant::AssistantFrame({ToNative(Folder("game")), tree.root()}));
  }
  wxArrayString Lines(const assistant::AssistantFrame* frame) const {
    return wxSplit(frame->ResultText(), '\n', '\0');
  }
  // Chooses the source with its dialog, answers the question (when asked) and waits until the
  // window is idle again.
  template <typename SourceAnswer>
  std::vector<SeenBox> Repair(assistant::AssistantFrame* frame, int button, SourceAnswer source,
                              int answer) {
    std::vector<SeenBox> seen;
    auto run = [&] { ClickAndWait(frame, button); };
    wxTEST_DIALOG(run(), source, AnswerQuestion(answer, &seen));
    return seen;
  }
  // pack.zip in the tree, made from good/ with both broken files.
  wxString WritePack() const {
    repair::PackRequest request;
    request.good_game = tree.Path("good");
    request.catalogue_folder = tree.root();
    request.release = "1.0.3";
    request.keys = {u"/UnityPlayer.dll", u"/Tavrin_Data/level0"};
    request.output = tree.Path("pack.zip");
    EXPECT_EQ(repair::WritePack(request).status, repair::PackWriteStatus::kWritten);
    return Folder("pack.zip");
  }
  void ExpectRepaired() const {
    EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));
    EXPECT_EQ(tree.Read("game/Tavrin_Data/level0"), tree.Read("good/Tavrin_Data/level0"));
  }
  void ExpectUntouched() const {
    EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), "changed");
    EXPECT_FALSE(tree.Exists("game/Tavrin_Data/level0"));
    EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup"));
  }
  TempTree tree;
};
