// The assistant's crash analysis end to end: the game's log read by the core on the worker, each
// finding's advice and the machine's facts shown, the general advice, a log that is not there.
#include <gtest/gtest.h>

#include <string>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "gui/assistant_gui_support.h"
#include "platform/path_text.h"
#include "resources/assistant_analysis_texts.h"
#include "resources/assistant_texts.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

using assistant::AssistantFrame;

constexpr const char* kLog = "game/Tavrin_Data/output_log.txt";
// What a Direct3D player log says of the GPU, as the engine writes it.
constexpr const char* kGpuBlock =
    "Direct3D:\r\n    Renderer: NVIDIA GeForce GTX 1060 (ID=0x1c03)\r\n";

class AssistantAnalysis : public testing::Test {
 protected:
  AssistantFramePtr Frame() {
    return AssistantFramePtr(new AssistantFrame({tree.Path("game"), tree.root()}));
  }
  // Clicks 崩溃分析, sees every other button off while the worker reads, waits for the outcome;
  // the result box's lines.
  wxArrayString Analyse(AssistantFrame* frame) {
    Click(frame, assistant::ID_ASSISTANT_ANALYSE);
    EXPECT_TRUE(frame->IsBusy()) << "the log is read on the worker, not in the click";
    for (int id : {assistant::ID_ASSISTANT_CHECK, assistant::ID_ASSISTANT_ANALYSE,
                   assistant::ID_ASSISTANT_BROWSE, assistant::ID_ASSISTANT_REPAIR_FROM_PACK,
                   assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER}) {
      EXPECT_FALSE(frame->FindWindow(id)->IsEnabled()) << "button " << id << " while reading";
    }
    EXPECT_TRUE(RunEventsUntil([frame] { return !frame->IsBusy(); }));
    EXPECT_TRUE(frame->FindWindow(assistant::ID_ASSISTANT_CHECK)->IsEnabled());
    return wxSplit(frame->ResultText(), '\n', '\0');
  }
  wxString LogShown() const { return Normalized(FromNative(tree.Path(kLog))); }
  TempTree tree;
};

TEST_F(AssistantAnalysis, FindingsAreTheirAdviceWithTheMachinesFacts) {
  tree.Write(kLog, std::string(kGpuBlock) +
                       "Could not allocate memory: System out of memory!\r\n"
                       "DXGI_ERROR_DEVICE_REMOVED\r\nCrash!!!\r\n");
  AssistantFramePtr frame = Frame();
  const wxArrayString lines = Analyse(frame.get());
  ASSERT_EQ(lines.size(), 7u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"崩溃分析完毕：日志中发现 2 个问题，请按下面的建议处理。");
  EXPECT_EQ(frame->ProgressText(), lines[0]);
  EXPECT_EQ(lines[1].utf8_string(), "显卡：NVIDIA GeForce GTX 1060（NVIDIA，独立显卡）");
  EXPECT_TRUE(lines[2].StartsWith(L"系统：")) << lines[2];
  EXPECT_EQ(lines[3], wxString(texts::kAdviceOutOfMemory)) << "in the rules' order";
  EXPECT_EQ(lines[4], wxString(texts::kAdviceDeviceRemoved));
  EXPECT_EQ(lines[5], L"崩溃：第 5 行");
  EXPECT_EQ(lines[6], L"分析的日志：" + LogShown());
  EXPECT_EQ(frame->ResultText().Find(wxString(texts::kAdviceFallback)), wxNOT_FOUND);
}

TEST_F(AssistantAnalysis, CleanLogIsTheGeneralAdviceAndANewAnalysisReplacesTheLast) {
  tree.Write(kLog, "DXGI_ERROR_DEVICE_REMOVED\n");
  AssistantFramePtr frame = Frame();
  ASSERT_EQ(Analyse(frame.get()).size(), 5u) << frame->ResultText();
  tree.Write(kLog, std::string(kGpuBlock) + "Loading scene\r\nUnloading 3 unused Assets\r\n");
  const wxArrayString lines = Analyse(frame.get());
  ASSERT_EQ(lines.size(), 5u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"崩溃分析完毕：日志中没有发现问题。");
  EXPECT_TRUE(lines[1].Contains(L"GTX 1060")) << lines[1];
  EXPECT_EQ(lines[3], wxString(texts::kAdviceFallback));
  EXPECT_EQ(lines[4], L"分析的日志：" + LogShown());
}

TEST_F(AssistantAnalysis, LogThatCannotBeReadIsOneSentenceWithItsReason) {
  struct Case {
    const char* name;
    void (*make)(const TempTree&);
    std::wstring starts;
    std::wstring contains;
  };
  const Case cases[] = {
      {"never started: no log", [](const TempTree& t) { t.MakeDir("game/Tavrin_Data"); },
       L"找不到游戏日志 ", L"请先启动一次游戏"},
      {"a folder where the log should be", [](const TempTree& t) { t.MakeDir(kLog); },
       L"无法读取游戏日志 ", L"："},
  };
  for (const Case& c : cases) {
    TempTree local;
    c.make(local);
    AssistantFramePtr frame(new AssistantFrame({local.Path("game"), local.root()}));
    const wxArrayString lines = Analyse(frame.get());
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << frame->ResultText();
    const wxString log = Normalized(FromNative(local.Path(kLog)));
    EXPECT_TRUE(lines[0].StartsWith(wxString(c.starts) + log)) << c.name << ": " << lines[0];
    EXPECT_TRUE(lines[0].Contains(wxString(c.contains))) << c.name << ": " << lines[0];
    EXPECT_FALSE(lines[0].EndsWith(L"：")) << c.name << ": the reason is given: " << lines[0];
  }
}

TEST_F(AssistantAnalysis, EmptyFolderAsksForOneAndReadsNothing) {
  AssistantFramePtr frame = Frame();
  frame->SetGameFolder(" ");
  Click(frame.get(), assistant::ID_ASSISTANT_ANALYSE);
  EXPECT_FALSE(frame->IsBusy());
  EXPECT_EQ(frame->ProgressText(), wxString(texts::kAssistantNoFolder));
}

}  // namespace
