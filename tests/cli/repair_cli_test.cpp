// tavrin-doctor-cli repair, end to end on copies of the sample installation: the exit statuses,
// the report's lines and its JSON keys in their documented order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// The order survives because ordered_json keeps members as they were parsed, so the vectors
// compared below check the position of each key and not just its presence.
Keys KeysOf(const Json& object) {
  Keys keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// repair game --from good in the tree.
CliRun Repair(const TempTree& tree, const std::vector<std::string>& extra = {}) {
  // Extra arguments go after the four fixed ones, so a test can add options such as --dry-run,
  // while the game and the source folder stay the same.
  std::vector<std::string> args = {"repair", "game", "--from", "good"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunInTree(tree, args);
}

// googletest builds a new fixture object for each test, so each one starts from its own broken
// copy and may change or delete files freely.
class RepairCli : public testing::Test {
 protected:
  void SetUp() override { CopyBrokenSampleInstallation(tree); }
  // The "::" is needed: inside the class the plain name finds this member first, which takes no
  // tree, and the call would not compile.
  CliRun Repair(const std::vector<std::string>& extra = {}) { return ::Repair(tree, extra); }
  TempTree tree;
};

// What the dry run plans for each file: outcome, reason and words, by the file's key.
std::map<std::string, std::string> PlanOf(const CliRun& run) {
  std::map<std::string, std::string> plan;
  const Json report = Json::parse(run.out);
  for (const Json& file : report["files"]) {
    plan[file["path"]] = file["outcome"].get<std::string>() + " " + file["reason"].dump() + " " +
                         file["error"].dump();
  }
  return plan;
}

// A dry run tells what the run will meet: a file it could not write is planned would_fail with
// the reason and words the run then reports as failed, and a file it can write would_repair.
// Root passes permission bits, so the folders the user may not write are a read-only file system
// (a bind mount in a mount namespace of the run's own) and a folder of root's for nobody.
TEST(RepairDryRun, PlansTheFailuresTheRunMeets) {
  if (geteuid() != 0 || RunShell("unshare -m true").status != 0) {
    GTEST_SKIP() << "needs root, and mount namespaces";
  }
  const struct {
    const char* name;
    std::function<std::string(const TempTree&)> launcher;  // words before the program
    std::vector<std::string> would_fail;                   // keys, the others would_repair
  } cases[] = {
      {"a read-only file system below the game",
       [](const TempTree& t) {
         const std::string data = ShellQuote(t.Path("game/Tavrin_Data"));
         return "unshare -m --propagation private sh -c 'mount --bind -o ro " + data + " " + data +
                " && exec \"$0\" \"$@\"'";
       },
       {"/Tavrin_Data/StreamingAssets/intro.wmv.bin", "/Tavrin_Data/level0"}},
      {"a game folder the user may not write",
       [](const TempTree&) {
         return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups");
       },
       {"/Tavrin_Data/StreamingAssets/intro.wmv.bin", "/Tavrin_Data/level0", "/UnityPlayer.dll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> planned;
    for (const bool dry_run : {true, false}) {
      TempTree tree;
      CopyBrokenSampleInstallation(tree);
      fs::remove_all(tree.Path("game/Tavrin_Data/StreamingAssets"));  // a folder to be made
      ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
      // A copy nobody may run: the build tree may lie in a folder only its owner may enter.
      const std::string program = tree.Path("tavrin-doctor-cli");
      fs::copy_file(TAVRIN_CLI_PATH, program);
      ASSERT_EQ(chmod(program.c_str(), 0755), 0);
      CliCall call;
      call.program = program;
      call.args = {"repair", "game", "--from", "good", "--catalogues", ".", "--json"};
      if (dry_run) call.args.push_back("--dry-run");
      call.cwd = tree.root();
      call.launcher = c.launcher(tree);
      const CliRun run = RunCli(call);
      ASSERT_EQ(run.status, 1) << run.err;
      std::map<std::string, std::string> outcomes = PlanOf(run);
      if (dry_run) {
        planned = outcomes;
        call.args.erase(std::find(call.args.begin(), call.args.end(), "--json"));
        const CliRun text = RunCli(call);
        EXPECT_TRUE(Has(text.out, "无法修复 /Tavrin_Data/level0: new copy not written ("))
            << text.out;
        EXPECT_TRUE(Has(text.out, "无法修复 " + std::to_string(c.would_fail.size()) + "（"))
            << text.out;
        EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup")) << "a plan writes nothing";
        continue;
      }
      ASSERT_EQ(outcomes.size(), 3u) << run.out;
      for (auto& [key, outcome] : outcomes) {
        const bool fails = std::count(c.would_fail.begin(), c.would_fail.end(), key) > 0;
        EXPECT_EQ(outcome.rfind(fails ? "failed \"" : "repaired null", 0), 0u) << key << outcome;
        // The plan's words are the run's.
        outcome.replace(0, outcome.find(' '), fails ? "would_fail" : "would_repair");
      }
      EXPECT_EQ(planned, outcomes);
    }
  }
}

TEST_F(RepairCli, RepairsThenHasNothingToDo) {
  const CliRun first = Repair();
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(Has(first.out, "已修复 /UnityPlayer.dll\n")) << first.out;
  EXPECT_TRUE(Has(first.out, "已修复 /Tavrin_Data/level0\n")) << first.out;
  // The summary counts outcomes: the two broken files are both repaired, so the other three
  // figures, for no copy, differing copy and failure, are 0.
  EXPECT_TRUE(Has(first.out, "已修复 2，无可用副本 0，副本不一致 0，失败 0")) << first.out;
  EXPECT_TRUE(Has(first.out, "版本正确!")) << first.out;
  EXPECT_TRUE(Has(first.err, "old files kept in game/.tavrin-doctor-backup/")) << first.err;
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));

  // Runs on the same tree without resetting it, so it shows that the first repair left nothing for
  // a second one. The whole output is compared, so no file line may appear.
  const CliRun second = Repair();
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(PrintedLines(second.out),
            std::vector<std::string>{"没有需要修复的文件 (nothing to repair)"});
}

TEST_F(RepairCli, ExitStatusSaysWhatIsLeft) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    std::vector<std::string> extra;
    int status;
    const char* printed;  // on standard output or error
  };
  // Status 1 means that broken files remain, be it after a dry run or for want of a matching copy.
  // Status 2 means that the source or the game folder was not accepted at all.
  const Case cases[] = {
      {"a dry run with work to do",
       [](const TempTree&) {},
       {"--dry-run"},
       1,
       "可修复 /UnityPlayer.dll <- good/UnityPlayer.dll"},
      {"no good copy of one file",
       [](const TempTree& t) { t.Remove("good/Tavrin_Data/level0"); },
       {},
       1,
       "无可用副本 /Tavrin_Data/level0"},
      {"a good copy that differs",
       [](const TempTree& t) { t.Write("good/UnityPlayer.dll", "also changed"); },
       {},
       1,
       "副本不一致 /UnityPlayer.dll"},
      {"source is no folder",
       [](const TempTree& t) { fs::remove_all(t.Path("good")); },
       {},
       2,
       "tavrin-doctor-cli: good: not a folder to repair from"},
      {"not a game folder",
       [](const TempTree& t) { t.Remove("game/Tavrin_Data/Managed/Assembly-CSharp.dll"); },
       {},
       2,
       "tavrin-doctor-cli: game: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own copy, since prepare deletes or overwrites files that later cases
    // count on. The fixture's tree stays untouched here, which is why the free function is called
    // with this one.
    TempTree fresh;
    CopyBrokenSampleInstallation(fresh);
    c.prepare(fresh);
    const CliRun run = ::Repair(fresh, c.extra);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(Has(run.out + run.err, c.printed)) << run.out << run.err;
  }
}

TEST_F(RepairCli, JsonKeysInTheirDocumentedOrder) {
  tree.Remove("good/Tavrin_Data/level0");
  const CliRun run = Repair({"--json"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const Json out = Json::parse(run.out);
  EXPECT_EQ(KeysOf(out), (Keys{"dry_run", "ok", "error", "source", "pack_release", "backup_folder",
                               "files", "refused", "verification", "sha256_list", "crc32_only",
                               "source_url", "download_bytes"}));
  ASSERT_EQ(out["files"].size(), 2u);
  const Json& level0 = out["files"][0];
  EXPECT_EQ(KeysOf(level0), (Keys{"path", "problem", "outcome", "expected", "source_crc", "reason",
                                  "error", "source", "backup", "checked_by", "expected_sha256",
                                  "source_sha256", "download_bytes", "resumed_from"}));
  // A folder downloads nothing.
  EXPECT_TRUE(out["source_url"].is_null());
  EXPECT_TRUE(out["download_bytes"].is_null());
  EXPECT_TRUE(level0["download_bytes"].is_null());
  EXPECT_EQ(level0["path"], "/Tavrin_Data/level0");
  EXPECT_EQ(level0["problem"], "missing");
  EXPECT_EQ(level0["outcome"], "no_source");
  EXPECT_EQ(out["files"][1]["outcome"], "repaired");
  EXPECT_EQ(out["files"][1]["problem"], "differing");
  EXPECT_FALSE(out["ok"].get<bool>());
  EXPECT_EQ(out["verification"]["missing"], Json::array({"/Tavrin_Data/level0"}));
  EXPECT_TRUE(out["pack_release"].is_null());  // a folder, not a pack
  EXPECT_EQ(out["refused"], Json::array());
}

}  // namespace
