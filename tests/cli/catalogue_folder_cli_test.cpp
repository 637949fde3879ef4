// Where verify and analyse --verify find the release catalogues when --catalogues is not given:
// the current folder, the program's own folder, then the XDG data folders; and a failure that
// names every folder searched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Folders = std::vector<std::string>;

const fs::path kExamples = TAVRIN_EXAMPLES_DIR;
const char* kNoCatalogue = "请在网站下载新版本的诊断工具。";

// The folder of the CLI the tests run, as the program itself finds it (links resolved).
std::string BuiltProgramFolder() { return fs::canonical(TAVRIN_CLI_PATH).parent_path().string(); }

// The game in game/; the CLI runs in the empty folder elsewhere/, with XDG_DATA_HOME set to
// home-data and XDG_DATA_DIRS to dirs-a:dirs-b, none of which holds a catalogue until a test
// puts one there.
class CatalogueFolderCli : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleGame(tree);
    tree.MakeDir("elsewhere");
  }

  // The catalogue of release 1.0.3 in folder (inside the tree), created when missing.
  void PlaceCatalogue(const std::string& folder, const std::string& name = "1.0.3") {
    fs::create_directories(tree.Path(folder));
    fs::copy_file(kExamples / "catalogues" / "1.0.3", tree.Path(folder + "/" + name));
  }
  // Where the catalogues are below the data folder data (inside the tree).
  std::string Catalogues(const std::string& data) const {
    return tree.Path(data + "/tavrin-doctor/catalogues");
  }
  // The folders searched when none holds a catalogue, in order.
  Folders EveryFolder() const {
    return {".", BuiltProgramFolder(), Catalogues("home-data"), Catalogues("dirs-a"),
            Catalogues("dirs-b")};
  }

  CliRun Run(const std::vector<std::string>& args, const std::string& program = "") const {
    CliCall call;
    call.args = args;
    call.cwd = tree.Path("elsewhere");
    call.before = "export XDG_DATA_HOME=" + ShellQuote(tree.Path("home-data")) +
                  " XDG_DATA_DIRS=" + ShellQuote(tree.Path("dirs-a") + ":" + tree.Path("dirs-b"));
    call.program = program;
    return RunCli(call);
  }
  // verify's error line when the release has no catalogue: the player's text about game/.
  std::string NoCatalogueLine() const {
    return "tavrin-doctor-cli: " + tree.Path("game") + ": " + kNoCatalogue;
  }
  CliRun Verify(std::vector<std::string> extra = {}, const std::string& program = "") const {
    std::vector<std::string> args = {"verify", tree.Path("game")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args, program);
  }

  TempTree tree;
};

// The failure's line on standard error: the release, the catalogue and the folders searched.
std::string MissingLine(const std::string& catalogue, const Folders& searched) {
  std::string folders;
  for (const std::string& folder : searched) folders += (folders.empty() ? "" : ", ") + folder;
  return "tavrin-doctor-cli: release 1.0.3: catalogue " + catalogue +
         ": missing; folders searched: " + folders;
}

TEST_F(CatalogueFolderCli, FromAnotherFolderTheCatalogueInAnXdgDataDirIsUsed) {
  PlaceCatalogue("dirs-b/tavrin-doctor/catalogues");
  const CliRun text = Verify();
  EXPECT_EQ(text.status, 0) << text.out << text.err;
  EXPECT_NE(text.out.find("版本正确!"), std::string::npos) << text.out;

  const CliRun as_json = Verify({"--json"});
  EXPECT_EQ(as_json.status, 0) << as_json.err;
  const json report = json::parse(as_json.out);
  EXPECT_EQ(report["catalogue"], Catalogues("dirs-b") + "/1.0.3");
  EXPECT_EQ(report["catalogues_searched"], json(EveryFolder()));

  const CliRun analysed = Run({"analyse", tree.Path("game"), "--verify", "--json"});
  EXPECT_EQ(analysed.status, 0) << analysed.err;
  const json verification = json::parse(analysed.out)["verify"];
  EXPECT_EQ(verification["ok"], true);
  EXPECT_EQ(verification["catalogues_searched"], json(EveryFolder()));
}

TEST_F(CatalogueFolderCli, TheFirstFolderHoldingACatalogueWins) {
  const Folders every = EveryFolder();
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // each gets the catalogue
    std::string catalogue;             // the one used
    std::size_t searched;              // how many of every folder were searched
  };
  const Case cases[] = {
      {"the current folder before the data folders",
       {"elsewhere", "home-data/tavrin-doctor/catalogues"},
       "./1.0.3",
       1},
      {"the data home before the data dirs",
       {"home-data/tavrin-doctor/catalogues", "dirs-a/tavrin-doctor/catalogues"},
       Catalogues("home-data") + "/1.0.3",
       3},
      {"the data dirs in their order",
       {"dirs-a/tavrin-doctor/catalogues", "dirs-b/tavrin-doctor/catalogues"},
       Catalogues("dirs-a") + "/1.0.3",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* place : {"elsewhere/1.0.3", "home-data", "dirs-a", "dirs-b"}) {
      fs::remove_all(tree.Path(place));
    }
    for (const std::string& folder : c.folders) PlaceCatalogue(folder);
    const CliRun run = Verify({"--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["catalogue"], c.catalogue);
    EXPECT_EQ(report["catalogues_searched"],
              json(Folders(every.begin(), every.begin() + c.searched)));
  }
}

// The Windows zip's layout: the catalogues beside the program, found from any folder, before
// any data folder (whose catalogue here is damaged, so that using it would fail).
TEST_F(CatalogueFolderCli, TheProgramsOwnFolderBeforeTheDataFolders) {
  fs::create_directories(tree.Path("bin"));
  const std::string program = tree.Path("bin/tavrin-doctor-cli");
  fs::copy_file(TAVRIN_CLI_PATH, program);
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
  PlaceCatalogue("bin");
  tree.Write("home-data/tavrin-doctor/catalogues/1.0.3", "cut");
  const CliRun run = Verify({"--json"}, program);
  EXPECT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  const std::string bin = fs::canonical(tree.Path("bin")).string();  // as the program finds it
  EXPECT_EQ(report["catalogue"], bin + "/1.0.3");
  EXPECT_EQ(report["catalogues_searched"], json({".", bin}));
}

TEST_F(CatalogueFolderCli, AFailureNamesEveryFolderSearchedInOrder) {
  const CliRun text = Verify();
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.err, NoCatalogueLine() + "\n" + MissingLine("./1.0.3", EveryFolder()) + "\n");

  const CliRun as_json = Verify({"--json"});
  EXPECT_EQ(as_json.status, 2);
  const json report = json::parse(as_json.out);
  EXPECT_EQ(report["catalogue"], "./1.0.3");
  EXPECT_EQ(report["catalogue_problem"], "missing");
  EXPECT_EQ(report["catalogues_searched"], json(EveryFolder()));

  // analyse prints verify's report on standard output, the same line included.
  const CliRun analysed = Run({"analyse", tree.Path("game"), "--verify"});
  EXPECT_NE(analysed.out.find(MissingLine("./1.0.3", EveryFolder()) + "\n"), std::string::npos)
      << analysed.out;
}

// Another release's catalogue makes its folder the catalogues' folder: the search ends there, and
// the failure says so.
TEST_F(CatalogueFolderCli, AFolderWithOnlyAnotherReleasesCatalogueEndsTheSearch) {
  PlaceCatalogue("elsewhere", "1.0.0");
  PlaceCatalogue("dirs-a/tavrin-doctor/catalogues");
  const CliRun run = Verify();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, NoCatalogueLine() + "\n" + MissingLine("./1.0.3", {"."}) + "\n");
}

// A catalogue planted in the current folder (a Downloads folder, /tmp) by another user, made from
// a game whose Tavrin.exe was replaced, would declare that game sound. It is passed over with a
// warning, the search goes on, and the text names the catalogue used; named with --catalogues,
// the folder is used as given.
TEST_F(CatalogueFolderCli, ACatalogueOthersCouldHavePlantedIsPassedOverAndNamed) {
  PlaceCatalogue("dirs-a/tavrin-doctor/catalogues");
  tree.Write("game/Tavrin.exe", "replaced");
  const CliRun exported = Run({"export", tree.Path("game"), "-o", "1.0.3"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string planted = tree.Path("elsewhere/1.0.3");
  const std::string used =
      "tavrin-doctor-cli: release 1.0.3: catalogue " + Catalogues("dirs-a") + "/1.0.3\n";
  const struct {
    const char* reason;
    std::function<int()> plant;
    const char* words;
  } cases[] = {
      {"other_owner", [&] { return chown(planted.c_str(), 65534, 65534); },
       "owned by another user"},
      {"writable_by_others", [&] { return chmod(planted.c_str(), 0666); }, "writable by others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    if (std::string(c.reason) == "other_owner" && geteuid() != 0) continue;  // chown needs root
    ASSERT_EQ(c.plant(), 0);
    const std::string warning = "tavrin-doctor-cli: ./1.0.3: passed over: " + std::string(c.words) +
                                " (name its folder with --catalogues to use it)\n";
    const CliRun text = Verify();
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("文件不一致 /Tavrin.exe"), std::string::npos) << text.out;
    EXPECT_EQ(text.err, warning + used);

    const json report = json::parse(Verify({"--json"}).out);
    EXPECT_EQ(report["catalogue"], Catalogues("dirs-a") + "/1.0.3");
    EXPECT_EQ(
        report["catalogues_passed_over"],
        json::parse(R"([{"catalogue": "./1.0.3", "reason": ")" + std::string(c.reason) + R"("}])"));
    const CliRun identified = Run({"verify", tree.Path("game"), "--identify"});
    EXPECT_EQ(identified.err.rfind(warning + used, 0), 0u) << identified.err;
    const CliRun planned =
        Run({"repair", tree.Path("game"), "--from", tree.Path("game"), "--dry-run"});
    // (then the note that this sample release has no SHA-256 list)
    EXPECT_EQ(planned.err.rfind(warning + used, 0), 0u) << planned.err;

    const CliRun named = Verify({"--catalogues", "."});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.err, "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3\n");
    ASSERT_EQ(chown(planted.c_str(), geteuid(), getegid()), 0);
    ASSERT_EQ(chmod(planted.c_str(), 0644), 0);
  }
}

TEST_F(CatalogueFolderCli, ANamedFolderIsUsedAsGivenAndNothingIsSearched) {
  PlaceCatalogue("dirs-a/tavrin-doctor/catalogues");
  const std::string named = tree.Path("elsewhere");
  const CliRun text = Verify({"--catalogues", named});
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.err, NoCatalogueLine() + "\ntavrin-doctor-cli: release 1.0.3: catalogue " + named +
                          "/1.0.3: missing\n");
  const CliRun as_json = Verify({"--catalogues", named, "--json"});
  const json report = json::parse(as_json.out);
  EXPECT_EQ(report["catalogues_searched"], json::array());
  EXPECT_EQ(report["catalogue"], named + "/1.0.3");
}

// Unset, the variables take the specification's defaults: the data home below HOME, then
// /usr/local/share and /usr/share.
TEST_F(CatalogueFolderCli, UnsetXdgVariablesTakeTheirDefaults) {
  const std::string unset =
      "unset XDG_DATA_HOME XDG_DATA_DIRS && export HOME=" + ShellQuote(tree.Path("home"));
  CliCall call;
  call.args = {"verify", tree.Path("game"), "--json"};
  call.cwd = tree.Path("elsewhere");
  call.before = unset;
  const Folders every = {
      ".", BuiltProgramFolder(), tree.Path("home/.local/share/tavrin-doctor/catalogues"),
      "/usr/local/share/tavrin-doctor/catalogues", "/usr/share/tavrin-doctor/catalogues"};
  for (std::size_t system = 3; system < every.size(); ++system) {
    if (fs::exists(every[system])) GTEST_SKIP() << every[system] << " exists on this machine";
  }
  const CliRun missing = RunCli(call);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(json::parse(missing.out)["catalogues_searched"], json(every));

  PlaceCatalogue("home/.local/share/tavrin-doctor/catalogues");
  const CliRun found = RunCli(call);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(json::parse(found.out)["catalogue"], every[2] + "/1.0.3");
}

}  // namespace
