// tavrin-doctor-cli verify, end to end on a copy of the sample installation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "support/forge_crc.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// start/ holds the catalogue "1.0.3"; start/game is the sample installation of that release. The
// XDG data folders are start/data-home and start/data-dirs, which hold no catalogue, so that
// where the catalogues are searched for does not depend on the machine.
class VerifyCli : public testing::Test {
 protected:
  // Also called by hand in the test that damages the installation again and again, so it has to
  // work on a tree whose game folder and catalogue have been removed.
  void SetUp() override { CopySampleInstallation(tree); }
  // Runs verify on "game" with the extra options after it. The folder is given relative to the
  // tree, so messages and reports show "game" and "./1.0.3" and not a temporary path that changes
  // with each run.
  CliRun Verify(std::vector<std::string> extra = {}) {
    CliCall call;
    call.args = {"verify", "game"};
    call.args.insert(call.args.end(), extra.begin(), extra.end());
    call.cwd = tree.root();
    // Shell text run before the program. The paths are quoted because a temporary folder's name
    // may hold characters the shell would interpret.
    call.before = "export XDG_DATA_HOME=" + ShellQuote(tree.Path("data-home")) +
                  " XDG_DATA_DIRS=" + ShellQuote(tree.Path("data-dirs"));
    return RunCli(call);
  }
  // What a failure adds when the current folder holds no catalogue: every folder searched.
  std::string EveryFolderSearched() const {
    // The order is part of the expected text: the current folder, the program's own folder, then
    // the two data folders. The program's path is made canonical first, so links in
    // TAVRIN_CLI_PATH are resolved, and canonical throws if the program is not there.
    return "; folders searched: ., " + fs::canonical(TAVRIN_CLI_PATH).parent_path().string() +
           ", " + tree.Path("data-home/tavrin-doctor/catalogues") + ", " +
           tree.Path("data-dirs/tavrin-doctor/catalogues");
  }
  TempTree tree;
};

TEST_F(VerifyCli, SampleInstallationIsCorrect) {
  const CliRun run = Verify();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("版本正确!"), std::string::npos) << run.out;
  // Verifying must leave the release marker as it was, down to the missing line break at its end.
  EXPECT_EQ(tree.Read("game/Launcher.tav"), "1.0.3");
}

TEST_F(VerifyCli, EveryProblemKindInOneJsonReport) {
  tree.Write("game/UnityPlayer.dll", "changed");
  fs::remove(tree.Path("game/Tavrin.exe"));
  fs::remove(tree.Path("game/Tavrin_Data/level0"));
  fs::create_directory(tree.Path("game/Tavrin_Data/level0"));  // there, but not a readable file
  fs::remove(tree.Path("game/Tavrin_Data/sharedassets0.assets"));
  ASSERT_EQ(mkfifo(tree.Path("game/Tavrin_Data/sharedassets0.assets").c_str(), 0600), 0);
  tree.Write("game/stray.dll", "x");
  const CliRun run = Verify({"--json", "--unlisted"});
  EXPECT_EQ(run.status, 1) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["release"], "1.0.3");
  EXPECT_EQ(report["files"], 6);
  EXPECT_EQ(report["ok"], false);
  EXPECT_TRUE(report["error"].is_null());
  EXPECT_EQ(report["missing"], json({"/Tavrin.exe", "/Tavrin_Data/level0"}));
  ASSERT_EQ(report["differing"].size(), 1u);
  EXPECT_EQ(report["differing"][0]["path"], "/UnityPlayer.dll");
  EXPECT_EQ(report["differing"][0]["actual"], "a3f33dfa") << "CRC-32 of \"changed\" (zlib)";
  EXPECT_EQ(report["differing"][0]["expected"].get<std::string>().size(), 8u);
  ASSERT_EQ(report["unreadable"].size(), 1u) << "a pipe is there but is no readable file";
  EXPECT_EQ(report["unreadable"][0]["path"], "/Tavrin_Data/sharedassets0.assets");
  EXPECT_FALSE(report["unreadable"][0]["reason"].get<std::string>().empty());
  EXPECT_EQ(report["unlisted"], json({"/stray.dll"}));
  EXPECT_TRUE(report["bytes"].is_number_unsigned());
  for (const char* lookup :
       {"catalogue", "catalogue_problem", "catalogue_error", "damaged_at", "marker_error"}) {
    EXPECT_TRUE(report.contains(lookup)) << lookup;
  }
  EXPECT_EQ(report["catalogue"], "./1.0.3");
  EXPECT_TRUE(report["catalogue_problem"].is_null());
  EXPECT_EQ(report["catalogues_searched"], json({"."}));
  EXPECT_EQ(report["catalogues_passed_over"], json::array());
  EXPECT_EQ(report.size(), 20u) << "exactly the documented fields";
}

TEST_F(VerifyCli, TextReportNamesEachProblemThenASummary) {
  fs::remove(tree.Path("game/Tavrin.exe"));
  const CliRun run = Verify();
  EXPECT_EQ(run.status, 1);
  // Position 0 means that the problem is the very first line of the output, with no heading above
  // it.
  EXPECT_EQ(run.out.rfind("缺少文件 /Tavrin.exe\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("缺少 1，不一致 0，无法读取 0"), std::string::npos) << run.out;
}

// The report names the entry by its key; standard error names the file that could not be read,
// as the other commands name theirs, with the same reason, whatever the number of threads.
TEST_F(VerifyCli, AFileThatCannotBeReadIsNamedByItsPath) {
  fs::remove(tree.Path("game/Tavrin_Data/sharedassets0.assets"));
  ASSERT_EQ(mkfifo(tree.Path("game/Tavrin_Data/sharedassets0.assets").c_str(), 0600), 0);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const CliRun run = Verify({"-j", jobs});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string line = "无法读取 /Tavrin_Data/sharedassets0.assets: ";
    const std::size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::size_t reason_at = at + line.size();
    const std::string reason = run.out.substr(reason_at, run.out.find('\n', reason_at) - reason_at);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(run.err,
              "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3\n"
              "tavrin-doctor-cli: game/Tavrin_Data/sharedassets0.assets: " +
                  reason + "\n");
  }
}

// Where the record that holds byte `at` of a catalogue begins.
std::uint64_t RecordStartAt(const std::string& bytes, std::uint64_t at) {
  // Walks the records from the beginning, as each one's length is known only from its own first
  // bytes. `at` must lie inside the data, or the walk reads past its end.
  std::uint64_t start = 0;
  for (;;) {
    // The first two bytes are a count, low byte first. The casts to unsigned char keep bytes from
    // 0x80 up from turning negative and filling the upper bits.
    const auto units = static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[start])) |
                       static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[start + 1]))
                           << 8;
    // A record takes 8 bytes plus 2 for each unit: bytes 0C 00 give 12 units, so 8 + 24 = 32
    // bytes. The step is at least 8, so the loop always moves on.
    const std::uint64_t next = start + 8 + 2 * units;
    // When next equals `at`, that byte is the first of the following record, so the walk goes on
    // once more.
    if (next > at) return start;
    start = next;
  }
}

TEST_F(VerifyCli, InstallationsThatCannotBeVerifiedExitTwo) {
  const std::string catalogue = tree.Read("1.0.3");
  const std::string cut_at = std::to_string(RecordStartAt(catalogue, 200));
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* error;
    std::string lookup;     // the line naming what was looked for; empty: none
    const char* problem;    // catalogue_problem in --json; nullptr: null
    std::string used = "";  // the line naming the catalogue read, before the reason
  };
  const Case cases[] = {
      {"not a game directory", [&] { fs::remove_all(tree.Path("game/Tavrin_Data")); },
       "目录指定路径不正确,请指定含有Tavrin.exe的目录。", "", nullptr},
      {"unknown main assembly",
       [&] { tree.Write("game/Tavrin_Data/Managed/Assembly-CSharp.dll", "other build"); },
       "数据校验完成，数据存在异常，请至官网下载数字版安装游戏。", "", nullptr},
      {"no catalogue for the release", [&] { tree.Write("game/Launcher.tav", "1.0.9"); },
       "请在网站下载新版本的诊断工具。",
       "tavrin-doctor-cli: release 1.0.9: catalogue ./1.0.9: missing; folders searched: .",
       "missing"},
      {"catalogue cut short (a half-copied file)",
       [&] { tree.Write("1.0.3", catalogue.substr(0, 200)); }, "请在网站下载新版本的诊断工具。",
       "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3: damaged: the record at byte " +
           cut_at + " is not whole (a cut or corrupted file); folders searched: .",
       "damaged"},
      {"catalogue cut at a record boundary: its SHA-256 list names files it lacks",
       [&] { tree.Write("1.0.3", catalogue.substr(0, RecordStartAt(catalogue, 200))); },
       "请在网站下载新版本的诊断工具。",
       "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3: damaged: it lacks 4 files its "
       "SHA-256 list ./1.0.3.sha256 names (first: /Tavrin_Data/StreamingAssets/intro.wmv.bin; a "
       "cut or corrupted file); folders searched: .",
       "damaged"},
      {"catalogue is a directory",
       [&] {
         fs::remove(tree.Path("1.0.3"));
         fs::create_directory(tree.Path("1.0.3"));
       },
       "请在网站下载新版本的诊断工具。",
       "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3: a directory, not a catalogue file" +
           EveryFolderSearched(),
       "directory"},
      {"empty marker", [&] { tree.Write("game/Launcher.tav", ""); },
       "请在网站下载新版本的诊断工具。",
       "tavrin-doctor-cli: release (empty marker): no catalogue looked for: the release is empty",
       "empty_release"},
      {"empty catalogue", [&] { tree.Write("1.0.3", ""); }, "版本目录文件中没有记录，无法校验。",
       "", nullptr, "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tree.Path("game"));
    fs::remove_all(tree.Path("1.0.3"));
    fs::remove_all(tree.Path("1.0.3.sha256"));
    SetUp();  // a fresh copy each time
    c.damage();
    const CliRun text = Verify();
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, c.used + "tavrin-doctor-cli: game: " + std::string(c.error) + "\n" +
                            (c.lookup.empty() ? "" : c.lookup + "\n"));
    const CliRun as_json = Verify({"--json"});
    EXPECT_EQ(as_json.status, 2);
    const json report = json::parse(as_json.out);
    EXPECT_EQ(report["error"], c.error);
    EXPECT_EQ(report["catalogue_problem"], c.problem ? json(c.problem) : json(nullptr));
  }
  EXPECT_EQ(RunCli({"verify"}).status, 2) << "missing GAME_DIR";
}

TEST_F(VerifyCli, DamagedCatalogueJsonSaysWhereAndWhat) {
  const std::string catalogue = tree.Read("1.0.3");
  tree.Write("1.0.3", catalogue.substr(0, 200));
  const CliRun run = Verify({"--json"});
  EXPECT_EQ(run.status, 2);
  const json report = json::parse(run.out);
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["release"], "1.0.3");
  EXPECT_EQ(report["catalogue"], "./1.0.3");
  // A number here, where the text report puts the same position into a sentence.
  EXPECT_EQ(report["damaged_at"], RecordStartAt(catalogue, 200));
  EXPECT_EQ(report["files"], 0) << "nothing is checked against part of a catalogue";
}

TEST_F(VerifyCli, CataloguesFromAnotherDirectory) {
  fs::create_directory(tree.Path("elsewhere"));
  // Moves the only catalogue away, so the first run below fails for want of it and the second
  // shows that the option alone puts this right.
  fs::rename(tree.Path("1.0.3"), tree.Path("elsewhere/1.0.3"));
  EXPECT_EQ(Verify().status, 2);
  EXPECT_EQ(Verify({"--catalogues", tree.Path("elsewhere")}).status, 0);
}

}  // namespace
