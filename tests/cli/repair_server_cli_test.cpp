// tavrin-doctor-cli repair against the tests' real HTTPS server (support/https_test_server.py on
// 127.0.0.1, its own CA given with --ca-file): a mirror laid out by publish heals the broken sample
// installation, so does a zip of the release read by ranges, a dry run tells the bytes it would
// download, asking each size once and downloading nothing, an interrupted transfer is continued
// by the next run with a range, and a server that sends other bytes, lies about sizes, stalls,
// trickles or redirects away from https:// is refused with nothing replaced. The waits are the
// shortened ones of TAVRIN_TEST_DOWNLOAD_TIMING, so that a stalled server ends a run in seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/https_server.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

constexpr char kTiming[] = "stall=2,grace=2,attempts=2,wait_ms=10";
constexpr char kDll[] = "game/UnityPlayer.dll";
constexpr char kLevel[] = "game/Tavrin_Data/level0";
constexpr char kDllPart[] = "game/.UnityPlayer.dll.tavrin-doctor-part";
constexpr char kLevelPart[] = "game/Tavrin_Data/.level0.tavrin-doctor-part";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file below folder, relative, with its bytes: what a run must leave as it was.
std::vector<std::string> Contents(const TempTree& tree, const std::string& folder) {
  std::vector<std::string> contents;
  const std::filesystem::path root = tree.Path(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    contents.push_back(relative + "=" + ReadWholeFile(entry.path().string()));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

class RepairServerCli : public HttpsServerTest {
 protected:
  void SetUp() override {
    HttpsServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CopyBrokenSampleInstallation(tree);
    broken_dll = tree.Read(kDll);
  }

  // Lays out the good copy's mirror on the server as /files/NAME/ with publish; its file path.
  std::string Publish(const std::string& name) {
    const std::string folder = server().Root() + "/" + name;
    const CliRun run = RunInTree(tree, {"publish", "good", "-o", folder});
    EXPECT_EQ(run.status, 0) << run.err;
    return folder;
  }

  CliRun Repair(const std::string& path, const std::vector<std::string>& extra = {}) {
    CliCall call;
    call.args = {"repair", "game", "--from", server().Url(path), "--ca-file", server().CaFile()};
    call.args.insert(call.args.end(), extra.begin(), extra.end());
    call.cwd = tree.root();
    call.before = "export XDG_DATA_HOME=" + ShellQuote(tree.Path("data-home")) +
                  " XDG_DATA_DIRS=" + ShellQuote(tree.Path("data-dirs")) +
                  " TAVRIN_TEST_DOWNLOAD_TIMING=" + kTiming;
    call.launcher = "timeout 60";  // a run the stall rules fail to end still ends the test
    return RunCli(call);
  }

  // The server's log lines since the test began that ask for paths starting with prefix.
  std::vector<std::string> Requests(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : PrintedLines(ReadWholeFile(server().RequestLog()))) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }

  void ExpectHealed() {
    // Compared as truths: the files' bytes would fill the failure's message.
    EXPECT_TRUE(tree.Read(kDll) == tree.Read("good/UnityPlayer.dll"));
    EXPECT_TRUE(tree.Read(kLevel) == tree.Read("good/Tavrin_Data/level0"));
    EXPECT_FALSE(tree.Exists(kDllPart));
    EXPECT_FALSE(tree.Exists(kLevelPart));
    EXPECT_EQ(RunInTree(tree, {"verify", "game"}).status, 0);
  }

  void ExpectUntouched() {
    EXPECT_TRUE(tree.Read(kDll) == broken_dll);
    EXPECT_FALSE(tree.Exists(kLevel));
  }

  TempTree tree;
  std::string broken_dll;
};

TEST_F(RepairServerCli, APublishedFolderMirrorHealsTheInstallationAskingOnlyForTheBrokenFiles) {
  Publish("folder");
  const CliRun run = Repair("/files/folder/");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.err, "downloaded 7.2 KiB from " + server().Url("/files/folder/"))) << run.err;
  ExpectHealed();
  // The transfers of the two broken files alone, each size told by its own answer.
  std::set<std::string> asked;
  for (const std::string& line : Requests("/files/folder/"))
    asked.insert(line.substr(0, line.find(' ')));
  EXPECT_EQ(asked, (std::set<std::string>{"/files/folder/Tavrin_Data/level0",
                                          "/files/folder/UnityPlayer.dll"}));
}

TEST_F(RepairServerCli, ADryRunShowsTheBytesToDownloadAskingEachSizeOnceAndWritingNothing) {
  Publish("plan");
  // An earlier run left the first 1000 bytes of the DLL: the plan counts only the rest.
  const std::string good_dll = tree.Read("good/UnityPlayer.dll");
  tree.Write(kDllPart, good_dll.substr(0, 1000));
  const std::uint64_t rest = good_dll.size() - 1000;
  const std::uint64_t level = tree.Read("good/Tavrin_Data/level0").size();
  const CliRun json = Repair("/files/plan/", {"--dry-run", "--json"});
  EXPECT_EQ(json.status, 1) << json.out << json.err;  // work to do, none done
  const auto out = nlohmann::ordered_json::parse(json.out);
  EXPECT_EQ(out["download_bytes"], rest + level);
  for (const auto& file : out["files"]) {
    const bool dll = file["path"] == "/UnityPlayer.dll";
    EXPECT_EQ(file["download_bytes"], dll ? rest : level) << file.dump();
    EXPECT_EQ(file["resumed_from"], dll ? 1000u : 0u) << file.dump();
  }
  const CliRun text = Repair("/files/plan/", {"--dry-run"});
  EXPECT_EQ(text.status, 1) << text.err;
  EXPECT_TRUE(Has(text.out, "将下载 6.2 KiB（2 个文件）")) << text.out;
  // Each run asked each broken file's size once (one byte), and nothing else.
  std::vector<std::string> asked = Requests("/files/plan/");
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/files/plan/Tavrin_Data/level0 bytes=0-0",
                                             "/files/plan/Tavrin_Data/level0 bytes=0-0",
                                             "/files/plan/UnityPlayer.dll bytes=0-0",
                                             "/files/plan/UnityPlayer.dll bytes=0-0"}));
  ExpectUntouched();
  EXPECT_TRUE(tree.Read(kDllPart) == good_dll.substr(0, 1000));
  EXPECT_FALSE(tree.Exists(kLevelPart));
}

TEST_F(RepairServerCli, AZipOfTheReleaseHealsTheInstallationReadByRanges) {
  const std::string zip = server().Root() + "/zip/release.zip";
  std::filesystem::create_directories(server().Root() + "/zip");
  ASSERT_EQ(std::system(
                ("cd " + ShellQuote(tree.Path("good")) + " && zip -q -r " + ShellQuote(zip) + " .")
                    .c_str()),
            0);
  const CliRun run = Repair("/files/zip/release.zip");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  ExpectHealed();
  const std::vector<std::string> asked = Requests("/files/zip/release.zip");
  ASSERT_FALSE(asked.empty());
  for (const std::string& line : asked) EXPECT_TRUE(Has(line, " bytes=")) << line;
}

TEST_F(RepairServerCli, AnInterruptedTransferIsContinuedByTheNextRunWithARange) {
  Publish("cut");
  // Each of the two attempts brings 1000 bytes from the temporary's size on, then the connection
  // closes: the first 2000 bytes are kept for the next run.
  const CliRun cut = Repair("/close/1000/cut/");
  EXPECT_NE(cut.status, 0) << cut.err;
  EXPECT_TRUE(tree.Exists(kDllPart));
  EXPECT_TRUE(tree.Exists(kLevelPart));
  const std::string kept = tree.Read(kDllPart);
  ASSERT_EQ(kept.size(), 2000u);
  EXPECT_TRUE(kept == tree.Read("good/UnityPlayer.dll").substr(0, kept.size()));
  ExpectUntouched();

  const CliRun resumed = Repair("/files/cut/");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(Has(resumed.err, "continued from an earlier run")) << resumed.err;
  ExpectHealed();
  // The rest alone was asked for, from where the temporary ended (to the end: its size comes in
  // the answer's Content-Range).
  const std::vector<std::string> asked = Requests("/files/cut/UnityPlayer.dll");
  const std::string rest = "/files/cut/UnityPlayer.dll bytes=" + std::to_string(kept.size()) + "-";
  EXPECT_NE(std::find(asked.begin(), asked.end(), rest), asked.end())
      << testing::PrintToString(asked);
  for (const char* whole :
       {"/files/cut/UnityPlayer.dll bytes=0-4095", "/files/cut/UnityPlayer.dll bytes=0-",
        "/files/cut/UnityPlayer.dll -"}) {
    EXPECT_EQ(std::find(asked.begin(), asked.end(), whole), asked.end()) << whole;
  }
}

TEST_F(RepairServerCli, AFileWithOtherBytesOnTheServerIsRefusedAndNothingReplaced) {
  const std::string folder = Publish("wrong");
  std::string other = ReadWholeFile(folder + "/UnityPlayer.dll");
  other[100] = static_cast<char>(other[100] ^ 0x55);
  server().Serve("wrong/UnityPlayer.dll", other);
  const CliRun run = Repair("/files/wrong/");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(tree.Read(kDll) == broken_dll);
  EXPECT_FALSE(tree.Exists(kDllPart));  // a temporary proved bad is removed
}

struct HostileServer {
  const char* name;
  const char* prefix;  // before the mirror's folder
  int status;
  const char* said;
  bool part_left;  // whether a temporary is kept for the next run
};

TEST_F(RepairServerCli, AHostileServerIsRefusedInBoundedTimeWithNothingReplaced) {
  Publish("hostile");
  const std::vector<std::string> outside = Contents(tree, "good");
  const std::vector<std::string> beside_the_game = tree.Names();
  for (const HostileServer& c : {
           // A Content-Length that is not the range's length: refused at the first answer.
           HostileServer{"a longer size", "/longer/", 1, "(Protocol error)", false},
           HostileServer{"a shorter size", "/shorter/", 1, "(Protocol error)", false},
           // Given up on after the shortened stall timeout and rate grace, the bytes kept.
           HostileServer{"a stall", "/stall/1000/", 1, "(Connection timed out)", true},
           HostileServer{"a trickle", "/trickle/", 1, "(Connection timed out)", true},
           HostileServer{"a redirect to http://", "/moved/http/", 1, "not https://", false},
           HostileServer{"a redirect to file://", "/moved/file/", 1, "not https://", false},
       }) {
    SCOPED_TRACE(c.name);
    const CliRun run = Repair(std::string(c.prefix) + "hostile/");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, c.said)) << run.out;
    EXPECT_TRUE(Has(run.out, "失败 2")) << run.out;
    ExpectUntouched();
    EXPECT_EQ(tree.Exists(kDllPart), c.part_left);
    EXPECT_EQ(Contents(tree, "good"), outside);
    EXPECT_EQ(tree.Names(), beside_the_game);
    std::filesystem::remove(tree.Path(kDllPart));
    std::filesystem::remove(tree.Path(kLevelPart));
  }
}

}  // namespace
