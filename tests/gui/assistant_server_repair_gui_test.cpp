// The assistant's repair from the publisher's server, against a server kept in memory: the plan
// tells the bytes to download, 是 repairs and 否 writes nothing, a release without a mirror and a
// server that fails each say so in one sentence, a cut transfer is kept for the next repair, and
// the window cannot be closed while it downloads.
#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/assistant_repair_gui_support.h"
#include "repair/remote_url.h"
#include "resources/assistant_download_texts.h"
#include "resources/assistant_repair_texts.h"
#include "resources/outcome_texts.h"
#include "support/fake_server.h"

namespace {

namespace fs = std::filesystem;
using assistant::AssistantFrame;

const std::string kBase = "https://mirror.test/tavrin/1.0.3/";
const std::string kPlayer = "UnityPlayer.dll";
const std::string kLevel = "Tavrin_Data/level0";

std::string UrlOf(const std::string& name) {
  return *repair::KeyUrl(kBase, u"/" + fs::u8path(name).u16string());
}

// The broken sample, the release's mirror named beside its catalogue, and good/'s two files on
// the server; every window's worker reaches this server alone, and waits without sleeping.
class AssistantServerRepairGui : public AssistantRepairGui {
 protected:
  void SetUp() override {
    AssistantRepairGui::SetUp();
    tree.Write("mirrors.txt", "1.0.3 " + kBase + "\n");
    Serve(kPlayer, Good(kPlayer));
    Serve(kLevel, Good(kLevel));
  }
  FakeResource Good(const std::string& name) const {
    FakeResource resource;
    resource.bytes = tree.Read("good/" + name);
    return resource;
  }
  void Serve(const std::string& name, const FakeResource& resource) {
    server.Put(UrlOf(name), resource);
  }
  AssistantFramePtr ServerFrame() {
    AssistantFramePtr frame = Frame();
    frame->Repairs().downloads.transport = server.Transport();
    frame->Repairs().downloads.wait = [this](std::chrono::milliseconds wait) {
      waits.push_back(wait);
    };
    return frame;
  }
  // The plan alone, when it asks nothing (the window's question would fail the test).
  void PlanFromServer(AssistantFrame* frame) {
    ClickAndWait(frame, assistant::ID_ASSISTANT_REPAIR_FROM_SERVER);
  }
  std::vector<SeenBox> RepairFromServer(AssistantFrame* frame, int answer) {
    std::vector<SeenBox> seen;
    wxTEST_DIALOG(ClickAndWait(frame, assistant::ID_ASSISTANT_REPAIR_FROM_SERVER),
                  AnswerQuestion(answer, &seen));
    return seen;
  }
  std::uint64_t BrokenBytes() const {
    return tree.Read("good/" + kPlayer).size() + tree.Read("good/" + kLevel).size();
  }

  FakeServer server;
  std::vector<std::chrono::milliseconds> waits;
};

TEST_F(AssistantServerRepairGui, ThePlanTellsTheBytesToDownloadAndYesRepairsFromTheServer) {
  AssistantFramePtr frame = ServerFrame();
  const std::vector<SeenBox> asked = RepairFromServer(frame.get(), wxID_YES);
  ASSERT_EQ(asked.size(), 1u);
  const wxString bytes(texts::HumanBytes(BrokenBytes()));
  EXPECT_EQ(asked[0].message, L"将从官方服务器下载 " + bytes +
                                  L"，修复 2 个文件，原文件会先备份。修复前请关闭游戏。是否继续？");
  EXPECT_EQ(asked[0].caption, wxString(texts::kAssistantConfirmCaption));
  EXPECT_EQ(asked[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
  const wxArrayString lines = Lines(frame.get());
  ASSERT_EQ(lines.size(), 5u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"修复完成：已修复 2 个文件。");
  EXPECT_EQ(lines[1], L"已修复：/Tavrin_Data/level0");
  EXPECT_EQ(lines[2], L"已修复：/UnityPlayer.dll");
  EXPECT_TRUE(lines[3].StartsWith(L"原文件已备份到：")) << lines[3];
  EXPECT_EQ(lines[4], wxString(texts::kAssistantAfterGood));
  ExpectRepaired();
  // The two files once, and a byte each for the plan's and the repair's questions of their sizes.
  EXPECT_EQ(server.bytes_served, BrokenBytes() + 4);
  EXPECT_TRUE(waits.empty());
}

TEST_F(AssistantServerRepairGui, NoShowsThePlanWithItsBytesAndDownloadsAndWritesNothing) {
  AssistantFramePtr frame = ServerFrame();
  ASSERT_EQ(RepairFromServer(frame.get(), wxID_NO).size(), 1u);
  const wxArrayString lines = Lines(frame.get());
  ASSERT_EQ(lines.size(), 5u) << frame->ResultText();
  EXPECT_EQ(lines[0], wxString(texts::kAssistantNotRepaired));
  EXPECT_EQ(lines[1], L"修复计划：2 个文件可以修复，0 个文件无法修复。");
  EXPECT_EQ(lines[2], L"需要从官方服务器下载 " + wxString(texts::HumanBytes(BrokenBytes())) +
                          L"（2 个文件）。");
  EXPECT_EQ(lines[3], L"可以修复：/Tavrin_Data/level0");
  EXPECT_EQ(lines[4], L"可以修复：/UnityPlayer.dll");
  ExpectUntouched();
  EXPECT_EQ(server.bytes_served, 2u) << "only the one-byte questions of the sizes";
}

TEST_F(AssistantServerRepairGui, AReleaseWithoutAMirrorIsToldInOneSentenceAndNothingIsAsked) {
  for (const char* list : {"", "1.0.2 https://elsewhere.test/\n"}) {
    if (*list == '\0') {
      tree.Remove("mirrors.txt");
    } else {
      tree.Write("mirrors.txt", list);
    }
    AssistantFramePtr frame = ServerFrame();
    PlanFromServer(frame.get());
    EXPECT_EQ(frame->ResultText(), L"无法修复：这个版本没有发行商的下载地址，无法在线修复。")
        << list;
    ExpectUntouched();
  }
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(AssistantServerRepairGui, WithoutTheReleasesSha256ListNothingIsDownloaded) {
  tree.Remove("1.0.3.sha256");
  AssistantFramePtr frame = ServerFrame();
  PlanFromServer(frame.get());
  EXPECT_EQ(frame->ResultText(),
            L"无法修复：这个版本没有 SHA-256 列表，无法确认官方服务器上的文件，因此没有下载。");
  EXPECT_EQ(server.bytes_served, 0u);
  ExpectUntouched();
}

// A server that fails every file: each file's line gives the one reason, nothing is asked, and
// nothing is replaced.
struct FailingServerCase {
  const char* name;
  FakeResource resource;  // served for both files
  const wchar_t* reason;
};

FakeResource Failing(int status, platform::ErrorCode failure) {
  FakeResource resource;
  resource.bytes = "unused";
  resource.status = status;
  resource.failures = status == 200 ? 100 : 0;
  resource.failure = failure;
  return resource;
}

TEST_F(AssistantServerRepairGui, AServerThatFailsIsToldInOneSentencePerFileAndNothingReplaced) {
  const FailingServerCase cases[] = {
      {"404", Failing(404, 0), texts::kAssistantServerHasNoFile},
      {"403", Failing(403, 0), texts::kAssistantServerRefused},
      {"no network", Failing(200, EHOSTUNREACH), texts::kAssistantNoNetwork},
      {"certificate", Failing(200, platform::kErrorCertificateRejected),
       texts::kAssistantCertificateRefused},
  };
  for (const FailingServerCase& c : cases) {
    Serve(kPlayer, c.resource);
    Serve(kLevel, c.resource);
    AssistantFramePtr frame = ServerFrame();
    PlanFromServer(frame.get());
    const wxArrayString lines = Lines(frame.get());
    ASSERT_EQ(lines.size(), 3u) << c.name << ": " << frame->ResultText();
    EXPECT_EQ(lines[0], L"修复计划：0 个文件可以修复，2 个文件无法修复。") << c.name;
    EXPECT_EQ(lines[1], wxString(L"无法修复（") + c.reason + L"）：/Tavrin_Data/level0") << c.name;
    EXPECT_EQ(lines[2], wxString(L"无法修复（") + c.reason + L"）：/UnityPlayer.dll") << c.name;
    ExpectUntouched();
  }
}

TEST_F(AssistantServerRepairGui, BytesThatAreNotTheReleasesReplaceNothing) {
  FakeResource forged = Good(kPlayer);
  forged.bytes[0] = static_cast<char>(forged.bytes[0] ^ 1);  // the size the plan is told
  Serve(kPlayer, forged);
  AssistantFramePtr frame = ServerFrame();
  ASSERT_EQ(RepairFromServer(frame.get(), wxID_YES).size(), 1u);
  const wxArrayString lines = Lines(frame.get());
  ASSERT_GE(lines.size(), 3u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"修复未完成：已修复 1 个文件，1 个文件无法修复。");
  EXPECT_EQ(lines[2],
            wxString(L"无法修复（") + texts::kAssistantServerFileDiffers + L"）：/UnityPlayer.dll");
  EXPECT_EQ(tree.Read("game/" + kPlayer), "changed");
  EXPECT_FALSE(tree.Exists("game/.UnityPlayer.dll.tavrin-doctor-part")) << "proved bad: not kept";
}

TEST_F(AssistantServerRepairGui, ACutTransferIsKeptAndTheResultSaysTheNextRepairContinuesIt) {
  FakeResource cut = Good(kPlayer);
  cut.healthy = 2;     // the plan's and the repair's questions of its size
  cut.failures = 100;  // every attempt of the repair
  cut.cut_after = 500;
  cut.failure = ECONNRESET;
  Serve(kPlayer, cut);
  AssistantFramePtr frame = ServerFrame();
  ASSERT_EQ(RepairFromServer(frame.get(), wxID_YES).size(), 1u);
  const wxArrayString lines = Lines(frame.get());
  ASSERT_GE(lines.size(), 4u) << frame->ResultText();
  EXPECT_EQ(lines[0], L"修复未完成：已修复 1 个文件，1 个文件无法修复。");
  EXPECT_EQ(lines[2],
            wxString(L"无法修复（") + texts::kAssistantNoNetwork + L"）：/UnityPlayer.dll");
  EXPECT_EQ(lines[3], wxString(texts::kAssistantDownloadKept));
  const std::uint64_t kept = tree.Read("game/.UnityPlayer.dll.tavrin-doctor-part").size();
  EXPECT_GT(kept, 0u);
  EXPECT_FALSE(waits.empty()) << "tried again, waiting through the seam";

  // The next repair takes the part on and downloads only the rest.
  Serve(kPlayer, Good(kPlayer));
  const std::uint64_t served = server.bytes_served;
  ASSERT_EQ(RepairFromServer(frame.get(), wxID_YES).size(), 1u);
  EXPECT_EQ(Lines(frame.get())[0], L"修复完成：已修复 1 个文件。") << frame->ResultText();
  EXPECT_EQ(server.bytes_served - served, tree.Read("good/" + kPlayer).size() - kept + 2);
  ExpectRepaired();
}

TEST_F(AssistantServerRepairGui, TheLineTellsTheDownloadAndACloseIsRefusedUntilItEnds) {
  Hold hold;  // outlives the frame, whose worker calls it
  AssistantFramePtr frame = ServerFrame();
  frame->Repairs().after_file = [&hold](std::uint64_t files) { hold.Reach(files, 1); };
  std::vector<SeenBox> asked;
  auto start = [&] {
    Click(frame.get(), assistant::ID_ASSISTANT_REPAIR_FROM_SERVER);
    EXPECT_TRUE(RunEventsUntil([&hold] { return hold.Held(); }));
  };
  wxTEST_DIALOG(start(), AnswerQuestion(wxID_YES, &asked));
  ASSERT_EQ(asked.size(), 1u);
  texts::AssistantProgress first;
  first.files = 1;
  first.total_files = 2;
  first.bytes = tree.Read("good/" + kLevel).size();
  first.total_bytes = BrokenBytes();
  const wxString expected = texts::AssistantDownloadProgressText(first);
  EXPECT_TRUE(RunEventsUntil([&] { return frame->ProgressText().StartsWith(expected); }))
      << frame->ProgressText() << " for " << expected;
  EXPECT_FALSE(frame->Close()) << "vetoed";
  EXPECT_EQ(frame->ProgressText(), wxString(texts::kAssistantCloseAfterRepair));
  const wxWeakRef<AssistantFrame> window(frame.release());
  hold.Release();
  EXPECT_TRUE(RunEventsUntil([&] { return !window || wxPendingDelete.Member(window.get()); }))
      << "the window closes itself once the repair ends";
  ExpectRepaired();
}

}  // namespace
