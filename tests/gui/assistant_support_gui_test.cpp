// The assistant's 系统检查 and 导出诊断包 end to end: the core's system check on the worker shown
// one heading per check with the core's verdict, its evidence and its advice; the support bundle
// written into the first folder offered that is there (a stand-in Desktop in the test's tree),
// shown there, never over an existing file, holding the manifest and nothing personal; a cancel
// that leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "bundle/bundle_placement.h"
#include "bundle/support_bundle.h"
#include "diagnose/system_check_facts.h"
#include "gui/assistant_gui_support.h"
#include "platform/path_text.h"
#include "resources/assistant_bundle_texts.h"
#include "resources/assistant_system_check_texts.h"
#include "resources/assistant_texts.h"
#include "resources/texts.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"
#include "support/zip_reading.h"
#include "verify/catalogue_search.h"

namespace {

using assistant::AssistantFrame;

constexpr const char* kLog = "game/Tavrin_Data/output_log.txt";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class AssistantSupport : public testing::Test {
 protected:
  AssistantFramePtr Frame(const std::string& game = "game") {
    AssistantFramePtr frame(new AssistantFrame({tree.Path(game), tree.root()}));
    frame->bundle_folders = [this] { return offered; };
    frame->show_file = [this](const wxString& file) {
      shown.push_back(file);
      return show_answers;
    };
    frame->open_folder = [this](const wxString& folder) {
      opened.push_back(folder);
      return false;
    };
    return frame;
  }
  // Clicks id, sees every other button off while the worker runs (取消 on only when it can stop
  // the work), waits for the outcome; the result box's lines.
  wxArrayString Run(AssistantFrame* frame, int id, bool cancellable) {
    Click(frame, id);
    EXPECT_TRUE(frame->IsBusy()) << "the work runs on the worker, not in the click";
    for (int other :
         {assistant::ID_ASSISTANT_CHECK, assistant::ID_ASSISTANT_ANALYSE,
          assistant::ID_ASSISTANT_BROWSE, assistant::ID_ASSISTANT_REPAIR_FROM_PACK,
          assistant::ID_ASSISTANT_REPAIR_FROM_FOLDER, assistant::ID_ASSISTANT_SYSTEM_CHECK,
          assistant::ID_ASSISTANT_EXPORT_BUNDLE}) {
      EXPECT_FALSE(frame->FindWindow(other)->IsEnabled()) << "button " << other << " while busy";
    }
    EXPECT_EQ(frame->FindWindow(assistant::ID_ASSISTANT_CANCEL)->IsEnabled(), cancellable);
    EXPECT_TRUE(RunEventsUntil([frame] { return !frame->IsBusy(); }));
    EXPECT_TRUE(frame->FindWindow(id)->IsEnabled());
    return wxSplit(frame->ResultText(), '\n', '\0');
  }
  // The files of the folder, the bundles among them.
  std::vector<std::string> Bundles(const std::string& folder) const {
    std::vector<std::string> bundles;
    for (const std::string& name : tree.Names(folder)) {
      if (name.rfind("tavrin-doctor-report-", 0) == 0) bundles.push_back(name);
    }
    return bundles;
  }

  TempTree tree;
  std::vector<wxString> offered;
  std::vector<wxString> shown;
  std::vector<wxString> opened;
  bool show_answers = true;
};

// The headings the core's own results call for, in order.
std::vector<wxString> ExpectedHeadings(const TempTree& tree, const std::string& game) {
  const verify::CatalogueSearch catalogues =
      verify::SearchCatalogues(tree.root(), verify::StandardVersionTable());
  std::vector<wxString> headings;
  for (const diagnose::CheckResult& result :
       diagnose::RunSystemChecks(diagnose::GatherCheckFacts(tree.Path(game), catalogues))) {
    headings.emplace_back(texts::Fill(texts::kAssistantCheckHeading,
                                      {{L"verdict", texts::AssistantVerdictName(result.verdict)},
                                       {L"title", texts::AssistantCheckTitle(result.id)}}));
  }
  return headings;
}

TEST_F(AssistantSupport, SystemCheckShowsEachChecksVerdictEvidenceAndAdvice) {
  for (const std::string game : {"game", "游戏 Tavrin/game"}) {
    SCOPED_TRACE(game);
    CopySampleGame(tree, game == "game" ? "" : "游戏 Tavrin/");
    AssistantFramePtr frame = Frame(game);
    const wxArrayString lines = Run(frame.get(), assistant::ID_ASSISTANT_SYSTEM_CHECK, false);
    EXPECT_TRUE(lines[0].StartsWith(L"系统检查完毕：")) << lines[0];
    EXPECT_EQ(frame->ProgressText(), lines[0]);
    std::vector<wxString> headings;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!lines[i - 1].empty()) continue;
      headings.push_back(lines[i]);
      // Each check: its evidence indented, its advice last, before the next empty line.
      std::size_t end = i + 1;
      while (end < lines.size() && !lines[end].empty()) ++end;
      ASSERT_GE(end - i, 2u) << "a heading, its evidence, its advice: " << lines[i];
      EXPECT_TRUE(lines[end - 1].StartsWith(L"    建议：")) << lines[end - 1];
      EXPECT_GT(lines[end - 1].length(), wxString(L"    建议：").length()) << lines[i];
    }
    EXPECT_EQ(headings, ExpectedHeadings(tree, game));
    const bool ascii = game == "game";
    EXPECT_EQ(frame->ResultText().Contains(L"第一个非 ASCII 字符：U+6E38"), !ascii)
        << frame->ResultText();
  }
}

TEST_F(AssistantSupport, BundleGoesToTheFirstFolderThereAndIsShownSelected) {
  CopySampleInstallation(tree);
  tree.Write(kLog, "DXGI_ERROR_DEVICE_REMOVED\nMail zhang.san@example.com from 203.0.113.7\n");
  tree.MakeDir("Downloads");
  offered = {FromNative(tree.Path("Desktop")), FromNative(tree.Path("Downloads")),
             FromNative(tree.Path("home"))};
  AssistantFramePtr frame = Frame();
  const wxArrayString lines = Run(frame.get(), assistant::ID_ASSISTANT_EXPORT_BUNDLE, true);
  const std::vector<std::string> bundles = Bundles("Downloads");
  ASSERT_EQ(bundles.size(), 1u) << frame->ResultText();
  EXPECT_EQ(bundles[0].size(), std::string("tavrin-doctor-report-20261231-071500Z.zip").size());
  const TestPath written = tree.Path("Downloads/" + bundles[0]);
  const wxString shown_path = Normalized(FromNative(written));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            texts::Fill(texts::kAssistantBundleWritten, {{L"path", shown_path.ToStdWstring()}}));
  EXPECT_EQ(frame->ProgressText(), lines[0]) << "the status line names the file";
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Normalized(shown[0]), shown_path);
  EXPECT_TRUE(opened.empty()) << "the file was shown selected: no second window";

  const ZipContents zip = ReadZip(platform::ToDisplay(written));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : zip) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"verification.json", "identification.json",
                                             "check.json", "analysis.json", "logs/output_log.txt",
                                             bundle::kManifestName}));
  EXPECT_TRUE(Has(EntryOf(zip, "analysis.json"), "\"device-removed\"")) << "the log analysed";
  for (const auto& [name, bytes] : zip) {
    for (const char* personal : {"zhang.san@example.com", "203.0.113.7"}) {
      EXPECT_FALSE(Has(bytes, personal)) << personal << " in " << name;
    }
  }
  EXPECT_TRUE(Has(EntryOf(zip, bundle::kManifestName), "\"email\": 1")) << "counted";
}

TEST_F(AssistantSupport, BundleNeverReplacesAFileAndAsksTheFolderWhenNotShown) {
  CopySampleInstallation(tree);
  tree.MakeDir("Desktop");
  offered = {FromNative(tree.Path("Desktop"))};
  // Every name a bundle of the next minute would take first, held by the player's own files.
  const std::int64_t now = wxGetUTCTime();
  for (std::int64_t second = now; second < now + 60; ++second) {
    tree.Write("Desktop/" + platform::ToDisplay(bundle::BundleFileName(second, 1)), "mine");
  }
  show_answers = false;
  AssistantFramePtr frame = Frame();
  for (int run = 0; run < 2; ++run) Run(frame.get(), assistant::ID_ASSISTANT_EXPORT_BUNDLE, true);
  std::size_t kept = 0;
  std::size_t new_bundles = 0;
  for (const std::string& name : Bundles("Desktop")) {
    if (tree.Read("Desktop/" + name) == "mine") {
      ++kept;
    } else {
      ++new_bundles;
      EXPECT_NE(name.find("Z-"), std::string::npos) << name << ": a numbered name";
      EXPECT_TRUE(Has(EntryOf(ReadZip(platform::ToDisplay(tree.Path("Desktop/" + name))),
                              bundle::kManifestName),
                      "\"tool_version\""))
          << name;
    }
  }
  EXPECT_EQ(kept, 60u);
  EXPECT_EQ(new_bundles, 2u);
  ASSERT_EQ(opened.size(), 2u) << "the folder, when the file could not be shown selected";
  EXPECT_EQ(Normalized(opened[0]), Normalized(FromNative(tree.Path("Desktop"))));
}

TEST_F(AssistantSupport, CancelledExportWritesNothing) {
  CopySampleInstallation(tree);
  tree.MakeDir("Desktop");
  offered = {FromNative(tree.Path("Desktop"))};
  AssistantFramePtr frame = Frame();
  std::promise<void> clicked;
  std::shared_future<void> cancel_clicked = clicked.get_future().share();
  frame->Bundles().after_file = [cancel_clicked](std::uint64_t files) {
    if (files == 1) cancel_clicked.wait();  // the player clicks 取消 while the first file is read
  };
  Click(frame.get(), assistant::ID_ASSISTANT_EXPORT_BUNDLE);
  ASSERT_TRUE(frame->FindWindow(assistant::ID_ASSISTANT_CANCEL)->IsEnabled());
  const wxString reading = L"导出诊断包，第一步，校验游戏文件：已检查 ";
  // The first line may come before the files are counted ("0/0"); the worker then waits after
  // its first file, by which time the count has been shown.
  EXPECT_TRUE(RunEventsUntil([&] {
    return frame->ProgressText().StartsWith(reading) &&
           frame->ProgressText().Contains(L"/6 个文件");
  })) << "the files to read are known: "
      << frame->ProgressText();
  Click(frame.get(), assistant::ID_ASSISTANT_CANCEL);
  EXPECT_EQ(frame->ProgressText(), wxString(texts::kAssistantCancelling));
  clicked.set_value();
  ASSERT_TRUE(RunEventsUntil([&frame] { return !frame->IsBusy(); }));
  EXPECT_EQ(frame->ResultText(), wxString(texts::kAssistantBundleCancelled));
  EXPECT_TRUE(tree.Names("Desktop").empty()) << "no bundle, no temporary";
  EXPECT_TRUE(shown.empty());
}

TEST_F(AssistantSupport, CloseDuringAnExportCancelsItAndWritesNothing) {
  CopySampleInstallation(tree);
  tree.MakeDir("Desktop");
  offered = {FromNative(tree.Path("Desktop"))};
  AssistantFramePtr frame = Frame();
  std::promise<void> reached;
  std::promise<void> closed;
  std::shared_future<void> window_closed = closed.get_future().share();
  frame->Bundles().after_file = [&reached, window_closed](std::uint64_t files) {
    if (files != 1) return;
    reached.set_value();
    window_closed.wait();
  };
  std::future<void> first_file = reached.get_future();
  Click(frame.get(), assistant::ID_ASSISTANT_EXPORT_BUNDLE);
  ASSERT_TRUE(RunEventsUntil(
      [&] { return first_file.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_TRUE(frame->Close()) << "not refused: nothing is being written";
  EXPECT_TRUE(wxPendingDelete.Member(frame.get()));
  EXPECT_TRUE(frame->Bundles().CancelRequested()) << "the close cancelled the export";
  wxPendingDelete.DeleteObject(frame.get());
  closed.set_value();
  frame.reset();  // joins the export
  EXPECT_TRUE(tree.Names("Desktop").empty()) << "no bundle, no temporary";
}

TEST_F(AssistantSupport, EachRefusalIsOneSentenceAndWritesNothing) {
  struct Case {
    const char* name;
    std::string game;
    std::vector<std::string> folders_there;
    int button;
    std::wstring expected_start;
  };
  const Case cases[] = {
      {"no folder offered is there",
       "game",
       {},
       assistant::ID_ASSISTANT_EXPORT_BUNDLE,
       texts::kAssistantBundleNoFolder},
      {"the game folder is not there: export",
       "gone",
       {"Desktop"},
       assistant::ID_ASSISTANT_EXPORT_BUNDLE,
       L"找不到游戏目录 "},
      {"the game folder is not there: system check",
       "gone",
       {"Desktop"},
       assistant::ID_ASSISTANT_SYSTEM_CHECK,
       L"找不到游戏目录 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree local;
    CopySampleInstallation(local);
    for (const std::string& folder : c.folders_there) local.MakeDir(folder);
    std::vector<wxString> folders = {FromNative(local.Path("Desktop"))};
    AssistantFramePtr frame(new AssistantFrame({local.Path(c.game), local.root()}));
    frame->bundle_folders = [folders] { return folders; };
    Click(frame.get(), c.button);
    ASSERT_TRUE(RunEventsUntil([&frame] { return !frame->IsBusy(); }));
    const wxArrayString lines = wxSplit(frame->ResultText(), '\n', '\0');
    ASSERT_EQ(lines.size(), 1u) << frame->ResultText();
    EXPECT_TRUE(lines[0].StartsWith(c.expected_start)) << lines[0];
    EXPECT_EQ(frame->ProgressText(), lines[0]);
    if (!c.folders_there.empty()) {
      EXPECT_TRUE(local.Names("Desktop").empty());
    }
  }
}

}  // namespace
