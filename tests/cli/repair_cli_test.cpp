// tavrin-doctor-cli repair, end to end on copies of the sample installation: the exit statuses,
// the report's lines and its JSON keys in their documented order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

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
  std::vector<std::string> args = {"repair", "game", "--from", "good"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunInTree(tree, args);
}

class RepairCli : public testing::Test {
 protected:
  void SetUp() override { CopyBrokenSampleInstallation(tree); }
  CliRun Repair(const std::vector<std::string>& extra = {}) { return ::Repair(tree, extra); }
  TempTree tree;
};

TEST_F(RepairCli, RepairsThenHasNothingToDo) {
  const CliRun first = Repair();
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(Has(first.out, "已修复 /UnityPlayer.dll\n")) << first.out;
  EXPECT_TRUE(Has(first.out, "已修复 /Tavrin_Data/level0\n")) << first.out;
  EXPECT_TRUE(Has(first.out, "已修复 2，无可用副本 0，副本不一致 0，失败 0")) << first.out;
  EXPECT_TRUE(Has(first.out, "版本正确!")) << first.out;
  EXPECT_TRUE(Has(first.err, "old files kept in game/.tavrin-doctor-backup/")) << first.err;
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));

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
                               "files", "refused", "verification", "sha256_list", "crc32_only"}));
  ASSERT_EQ(out["files"].size(), 2u);
  const Json& level0 = out["files"][0];
  EXPECT_EQ(KeysOf(level0),
            (Keys{"path", "problem", "outcome", "expected", "source_crc", "reason", "error",
                  "source", "backup", "checked_by", "expected_sha256", "source_sha256"}));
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
