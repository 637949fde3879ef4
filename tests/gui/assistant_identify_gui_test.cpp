// The assistant's check when the release is in doubt: a marker that names another release than
// the files are, a game without marker, and the identification that follows the verification on
// the worker, with its own progress line and the same cancel.
#include <gtest/gtest.h>
#include <wx/stopwatch.h>

#include <functional>
#include <string>
#include <thread>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "gui/assistant_gui_support.h"
#include "platform/user_config.h"
#include "support/sample_installation.h"
#include "support/sample_releases.h"
#include "support/temp_tree.h"

namespace {

using assistant::AssistantFrame;

// The sample installation turned into release 1.0.2, the catalogues of 1.0.2 and 1.0.3 beside
// it in the tree's root, and the marker naming marker ("" for none).
void OlderGameMarked(const TempTree& tree, const std::string& marker) {
  CopySampleInstallation(tree);
  DowngradeGame(tree, "game");
  WriteOlderCatalogue(tree, "1.0.2");
  if (!marker.empty()) tree.Write("game/Launcher.tav", marker + "\r\n");
}

// Each check remembers its folder: in a settings folder of the test's own, not the user's.
class AssistantIdentifyGui : public testing::Test {
 protected:
  void SetUp() override {
    platform::UserConfigDirectoryStandIn() = [this] {
      return platform::NativePath(m_settings.Path("config"));
    };
  }
  void TearDown() override { platform::UserConfigDirectoryStandIn() = nullptr; }

 private:
  TempTree m_settings;
};

AssistantFramePtr Frame(const TempTree& tree) {
  return AssistantFramePtr(new AssistantFrame({tree.Path("game"), tree.root()}));
}

// Clicks 检查 and waits for the outcome; the result box's lines.
wxArrayString Check(AssistantFrame* frame) {
  Click(frame, assistant::ID_ASSISTANT_CHECK);
  EXPECT_TRUE(RunEventsUntil([frame] { return !frame->IsBusy(); }));
  return wxSplit(frame->ResultText(), '\n', '\0');
}

TEST_F(AssistantIdentifyGui, MarkerOfOneReleaseOnFilesOfAnotherNamesTheCloserOne) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> also;
    std::wstring problems;  // as the verdict counts them against 1.0.3's catalogue
    std::wstring closest;
    std::wstring advice;  // a phrase of the sentence that follows
  };
  const Case cases[] = {
      {"every file of 1.0.2", [](const TempTree&) {}, L"发现 3 个问题",
       L"这些文件与版本 1.0.2 完全一致（6 个文件）。", L"请删除版本标记文件 "},
      {"1.0.2 with the patch's player",
       [](const TempTree& t) { ApplyPatchFile(t, "game", kOlderPlayer); }, L"发现 2 个问题",
       L"这些文件最接近版本 1.0.2（5/6 个文件一致）。", L"可能更新没有完成"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    OlderGameMarked(tree, "1.0.3");
    c.also(tree);
    AssistantFramePtr frame = Frame(tree);
    const wxArrayString lines = Check(frame.get());
    ASSERT_GE(lines.size(), 3u) << frame->ResultText();
    EXPECT_TRUE(lines[0].StartsWith(L"检查完毕：")) << lines[0];
    EXPECT_TRUE(lines[0].Contains(c.problems)) << lines[0];
    EXPECT_EQ(lines[1], wxString(c.closest));
    EXPECT_TRUE(lines[2].StartsWith(L"游戏似乎")) << lines[2];
    EXPECT_TRUE(lines[2].Contains(L"版本标记所写的 1.0.3")) << lines[2];
    EXPECT_TRUE(lines[2].Contains(c.advice)) << lines[2];
    const wxString marker = Normalized(FromNative(tree.Path("game/Launcher.tav")));
    EXPECT_EQ(lines[2].Contains(marker), c.advice == L"请删除版本标记文件 ") << lines[2];
    EXPECT_EQ(lines[lines.size() - 2], L"游戏版本：1.0.3") << "the marker's, as checked";
  }
}

// The marker's own release closest: the files are damaged, not another release.
TEST_F(AssistantIdentifyGui, DamagedFilesOfTheMarkersReleaseSayNothingOfAnother) {
  TempTree tree;
  CopySampleInstallation(tree);
  WriteOlderCatalogue(tree, "1.0.2");
  tree.Write("game/Launcher.tav", "1.0.3\r\n");
  tree.Write("game/Tavrin_Data/level0", "damaged");
  AssistantFramePtr frame = Frame(tree);
  const wxArrayString lines = Check(frame.get());
  ASSERT_GE(lines.size(), 3u) << frame->ResultText();
  EXPECT_TRUE(lines[0].Contains(L"发现 1 个问题")) << lines[0];
  EXPECT_EQ(lines[1], L"这些文件最接近版本 1.0.3（5/6 个文件一致）。");
  EXPECT_EQ(lines[2], L"文件不一致：/Tavrin_Data/level0") << "no sentence of another release";
}

// Half a patch applied: as close to either release, the marker's among them.
TEST_F(AssistantIdentifyGui, ReleasesAsCloseAreNamedTogether) {
  TempTree tree;
  OlderGameMarked(tree, "1.0.3");
  ApplyPatchFile(tree, "game", kOlderPlayer);
  ApplyPatchFile(tree, "game", kAddedByPatch);
  AssistantFramePtr frame = Frame(tree);
  const wxArrayString lines = Check(frame.get());
  ASSERT_GE(lines.size(), 3u) << frame->ResultText();
  EXPECT_TRUE(lines[0].Contains(L"发现 1 个问题")) << lines[0];
  EXPECT_EQ(lines[1], L"这些文件同样接近版本 1.0.2、1.0.3（各有 5 个文件一致）。");
  EXPECT_EQ(lines[2], L"文件不一致：/Tavrin_Data/Managed/Assembly-CSharp.dll")
      << "the marker's release is among them: no sentence of another";
}

TEST_F(AssistantIdentifyGui, GameWithoutMarkerIsIdentifiedFromItsFiles) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> also;
    std::wstring identified;
  };
  const Case cases[] = {
      {"files of 1.0.2", [](const TempTree&) {}, L"这些文件与版本 1.0.2 完全一致（6 个文件）。"},
      {"files of no release",
       [](const TempTree& t) {
         for (const char* file :
              {"Tavrin.exe", "UnityPlayer.dll", "Tavrin_Data/level0",
               "Tavrin_Data/sharedassets0.assets", "Tavrin_Data/old.bin", kOlderAssembly}) {
           t.Write(std::string("game/") + file, "of no release");
         }
       },
       L"这些文件与已知的任何版本都对不上，建议重新安装游戏。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    OlderGameMarked(tree, "");
    c.also(tree);
    AssistantFramePtr frame = Frame(tree);
    const wxArrayString lines = Check(frame.get());
    ASSERT_EQ(lines.size(), 2u) << frame->ResultText();
    EXPECT_TRUE(lines[0].StartsWith(L"无法检查：")) << "the main assembly names no release";
    EXPECT_EQ(lines[1], wxString(c.identified));
    EXPECT_FALSE(tree.Exists("game/Launcher.tav")) << "nothing written";
  }
}

// Without the marker's catalogue its release cannot be judged: only files matching another release
// in every one say that the game is another.
TEST_F(AssistantIdentifyGui, MarkerWithoutItsCatalogueIsDoubtedOnlyOnAnExactMatch) {
  struct Case {
    const char* name;
    bool mixed;
    std::wstring closest;
    bool another;
  };
  const Case cases[] = {
      {"every file of 1.0.2", false, L"这些文件与版本 1.0.2 完全一致（6 个文件）。", true},
      {"1.0.2 with the patch's player", true, L"这些文件最接近版本 1.0.2（5/6 个文件一致）。",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    OlderGameMarked(tree, "1.0.3");
    if (c.mixed) ApplyPatchFile(tree, "game", kOlderPlayer);
    tree.Remove("1.0.3");
    AssistantFramePtr frame = Frame(tree);
    const wxArrayString lines = Check(frame.get());
    ASSERT_EQ(lines.size(), c.another ? 3u : 2u) << frame->ResultText();
    EXPECT_TRUE(lines[0].Contains(L"版本 1.0.3 的目录文件不存在")) << lines[0];
    EXPECT_EQ(lines[1], wxString(c.closest));
    if (c.another) {
      EXPECT_TRUE(lines[2].Contains(L"版本标记所写的 1.0.3")) << lines[2];
    }
  }
}

TEST_F(AssistantIdentifyGui, CancelDuringIdentificationKeepsTheVerdict) {
  TempTree tree;
  OlderGameMarked(tree, "1.0.3");
  AssistantFramePtr frame = Frame(tree);
  AssistantFrame* window = frame.get();
  wxString progress_seen;
  // After the first file compared the worker has the window click 取消, and waits for it.
  window->Worker().after_identified_file = [window, &progress_seen](std::uint64_t compared) {
    if (compared != 1) return;
    window->CallAfter([window, &progress_seen] {
      progress_seen = window->ProgressText();
      Click(window, assistant::ID_ASSISTANT_CANCEL);
    });
    wxStopWatch watch;
    while (!window->Worker().CancelRequested() && watch.Time() < kLongestWorkMs) {
      std::this_thread::yield();
    }
  };
  const wxArrayString lines = Check(window);
  ASSERT_GE(lines.size(), 2u) << window->ResultText();
  EXPECT_TRUE(progress_seen.StartsWith(L"第二步，识别最接近的版本：")) << progress_seen;
  EXPECT_TRUE(lines[0].Contains(L"发现 3 个问题")) << "the verification ran whole: " << lines[0];
  EXPECT_EQ(lines[1], L"已取消识别最接近的版本。");
  EXPECT_FALSE(window->ResultText().Contains(L"最接近版本 ")) << window->ResultText();
  window->Worker().after_identified_file = nullptr;
  EXPECT_EQ(Check(window)[1], L"这些文件与版本 1.0.2 完全一致（6 个文件）。")
      << "a new check identifies whole";
}

}  // namespace
