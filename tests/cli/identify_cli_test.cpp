// tavrin-doctor-cli verify --identify, end to end on installations of the sample releases.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/sample_releases.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The patch from 1.0.2 to 1.0.3 stopped half way: as close to either release.
void HalfPatch(const TempTree& tree) {
  // The downgrade comes first because the patch files go over the older release. They change one
  // of its files and add one that only 1.0.3 has, and leave one other changed file old. Each
  // release therefore scores 5 matching, 1 differing and 0 missing, which is a tie.
  DowngradeGame(tree, "game");
  ApplyPatchFile(tree, "game", kOlderPlayer);
  ApplyPatchFile(tree, "game", kAddedByPatch);
}

// The sample catalogue cut inside its last record, as release 1.0.1.
void CutCatalogueBeside(const TempTree& tree) {
  // Reads 1.0.3, so it can only run once SetUp has put that catalogue in place.
  const std::string whole = tree.Read("1.0.3");
  tree.Write("1.0.1", whole.substr(0, whole.size() - 3));
}

// The working directory holds the catalogues 1.0.2 and 1.0.3; game/ is the sample installation
// (1.0.3). The XDG data folders hold no catalogue, as in verify's tests.
class IdentifyCli : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleInstallation(tree);
    WriteOlderCatalogue(tree, "1.0.2");
  }
  // Runs in the tree's root, so the catalogues are found in "." and reported as "./1.0.2". Options
  // in extra go after --identify.
  CliRun Identify(std::vector<std::string> extra = {}) {
    CliCall call;
    call.args = {"verify", "game", "--identify"};
    call.args.insert(call.args.end(), extra.begin(), extra.end());
    call.cwd = tree.root();
    // Both variables point inside the tree, so catalogues installed on the machine running the
    // tests cannot join the scoring.
    call.before = "export XDG_DATA_HOME=" + ShellQuote(tree.Path("data-home")) +
                  " XDG_DATA_DIRS=" + ShellQuote(tree.Path("data-dirs"));
    return RunCli(call);
  }
  TempTree tree;
};

// The release lines and the verdict on standard output, the skipped catalogues or why nothing
// could be scored on standard error, and the exit status.
TEST_F(IdentifyCli, EachInstallationItsVerdictAndExitStatus) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    int status;
    std::string out;  // standard output before the summary line
    std::string err;  // the beginning of standard error: after the catalogues skipped, those used
  };
  const std::string scored_1_0_2 = "版本 1.0.2：6 个文件，一致 3，不一致 2，缺少 1，无法读取 0\n";
  const std::string scored_1_0_3 = "版本 1.0.3：6 个文件，一致 6，不一致 0，缺少 0，无法读取 0\n";
  const std::string used =
      "tavrin-doctor-cli: release 1.0.2: catalogue ./1.0.2\n"
      "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3\n";
  const Case cases[] = {
      {"pure 1.0.3", nullptr, 0, scored_1_0_2 + scored_1_0_3 + "最接近的版本：1.0.3（完全一致）\n",
       used},
      {"pure 1.0.3, the marker naming 1.0.2",
       [](const TempTree& t) { t.Write("game/Launcher.tav", "1.0.2"); }, 0,
       scored_1_0_2 + scored_1_0_3 + "最接近的版本：1.0.3（完全一致）\n", used},
      {"half-applied patch", HalfPatch, 1,
       "版本 1.0.2：6 个文件，一致 5，不一致 1，缺少 0，无法读取 0\n"
       "版本 1.0.3：6 个文件，一致 5，不一致 1，缺少 0，无法读取 0\n"
       "最接近的版本：1.0.2、1.0.3（并列）\n",
       used},
      {"empty folder",
       [](const TempTree& t) {
         fs::remove_all(t.Path("game"));
         t.MakeDir("game");
       },
       1,
       "版本 1.0.2：6 个文件，一致 0，不一致 0，缺少 6，无法读取 0\n"
       "版本 1.0.3：6 个文件，一致 0，不一致 0，缺少 6，无法读取 0\n"
       "没有与任何版本一致的文件\n",
       used},
      {"a damaged catalogue beside", CutCatalogueBeside, 0,
       scored_1_0_2 + scored_1_0_3 + "最接近的版本：1.0.3（完全一致）\n",
       "tavrin-doctor-cli: release 1.0.1: catalogue ./1.0.1: damaged: the record at byte "},
      {"no catalogue",
       [](const TempTree& t) {
         t.Remove("1.0.2");
         t.Remove("1.0.3");
       },
       2, "", "tavrin-doctor-cli: no usable release catalogue in .; folders searched: ., "},
      {"no game folder", [](const TempTree& t) { fs::remove_all(t.Path("game")); }, 2, "",
       "tavrin-doctor-cli: game: cannot list directory (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tree.Path("game"));
    tree.Remove("1.0.1");
    tree.Remove("1.0.2");
    tree.Remove("1.0.3");
    tree.Remove("1.0.3.sha256");
    SetUp();  // a fresh copy each time
    if (c.prepare) c.prepare(tree);
    const bool had_marker = tree.Exists("game/Launcher.tav");
    const std::string marker = had_marker ? tree.Read("game/Launcher.tav") : "";
    const CliRun run = Identify();
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    if (!c.out.empty()) {
      EXPECT_EQ(run.out.rfind("读取 7 个文件，", c.out.size()), c.out.size()) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.err.empty(), c.err.empty()) << run.err;
    EXPECT_EQ(tree.Exists("game/Launcher.tav"), had_marker) << "no marker is ever written";
    if (had_marker) {
      EXPECT_EQ(tree.Read("game/Launcher.tav"), marker) << "nor changed";
    }
  }
}

TEST_F(IdentifyCli, JsonReportTheSameWhateverTheThreads) {
  HalfPatch(tree);
  CutCatalogueBeside(tree);
  const CliRun one = Identify({"--json", "-j", "1"});
  const CliRun three = Identify({"--json", "-j", "3"});
  EXPECT_EQ(one.status, 1) << one.err;
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(one.out, three.out);
  EXPECT_EQ(one.err, "") << "the damaged catalogue is in the report";
  const json report = json::parse(one.out);
  EXPECT_EQ(report["closest"], json({"1.0.2", "1.0.3"}));
  EXPECT_EQ(report["exact"], false);
  EXPECT_EQ(report["files"], 7);
  EXPECT_TRUE(report["error"].is_null());
  EXPECT_EQ(report["releases"],
            json::parse(R"([{"release": "1.0.2", "catalogue": "./1.0.2", "files": 6,
                             "matching": 5, "differing": 1, "missing": 0, "unreadable": 0},
                            {"release": "1.0.3", "catalogue": "./1.0.3", "files": 6,
                             "matching": 5, "differing": 1, "missing": 0, "unreadable": 0}])"));
  ASSERT_EQ(report["skipped"].size(), 1u);
  EXPECT_EQ(report["skipped"][0]["release"], "1.0.1");
  EXPECT_EQ(report["skipped"][0]["catalogue"], "./1.0.1");
  EXPECT_EQ(report["skipped"][0]["catalogue_problem"], "damaged");
  EXPECT_TRUE(report["skipped"][0]["catalogue_error"].is_null());
  EXPECT_TRUE(report["skipped"][0]["damaged_at"].is_number_unsigned());
  EXPECT_EQ(report["catalogues_searched"], json({"."}));
  EXPECT_EQ(report["catalogues_passed_over"], json::array());
  EXPECT_EQ(report.size(), 9u) << "exactly the documented fields";
}

TEST_F(IdentifyCli, NothingToScoreIsAnErrorInJsonToo) {
  // data-home is never created, and naming it keeps the good catalogues in the working directory
  // out of the search.
  const CliRun run = Identify({"--json", "--catalogues", "data-home"});
  EXPECT_EQ(run.status, 2);
  const json report = json::parse(run.out);
  EXPECT_EQ(report["error"], "no usable release catalogue in data-home");
  EXPECT_EQ(report["closest"], json::array());
  EXPECT_EQ(report["releases"], json::array());
  EXPECT_EQ(report["catalogues_searched"], json::array()) << "the folder was named";
}

TEST_F(IdentifyCli, UnlistedFilesBelongToVerifyAlone) {
  const CliRun run = Identify({"--unlisted"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--unlisted"), std::string::npos) << run.err;
  // Empty output shows the option is refused before any release is reported.
  EXPECT_EQ(run.out, "");
}

}  // namespace
