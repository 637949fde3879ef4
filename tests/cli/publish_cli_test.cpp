// tavrin-doctor-cli publish on copies of the sample installation: the mirror laid out and said,
// its exit statuses for a copy that is not good and one that cannot be checked, and its JSON keys
// in their documented order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

using Json = nlohmann::ordered_json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PublishCli, TheMirrorIsLaidOutAndItsSummarySaid) {
  TempTree tree;
  CopySampleInstallation(tree);
  const CliRun run = RunInTree(tree, {"publish", "game", "-o", "mirror"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Has(run.err, "mirror: 版本 1.0.3，6 个文件，12.7 KiB，")) << run.err;
  EXPECT_EQ(tree.Read("mirror/Tavrin_Data/level0"), tree.Read("game/Tavrin_Data/level0"));
  EXPECT_EQ(tree.Read("mirror/1.0.3"), tree.Read("1.0.3"));
}

TEST(PublishCli, ExitStatusesSayWhetherTheCopyWasGood) {
  struct Case {
    const char* what;
    const char* spoiled;  // a file of the game overwritten
    const char* game;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"a file differs", "game/UnityPlayer.dll", "game", 1,
       "game: not a good copy of release 1.0.3: 1 of its files do not match; nothing published"},
      {"no game there", nullptr, "nowhere", 2, "nowhere: "},
  };
  for (const Case& c : cases) {
    TempTree tree;
    CopySampleInstallation(tree);
    if (c.spoiled != nullptr) tree.Write(c.spoiled, "spoiled");
    const CliRun run = RunInTree(tree, {"publish", c.game, "-o", "mirror"});
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out << run.err;
    EXPECT_TRUE(Has(run.err, std::string("tavrin-doctor-cli: ") + c.said)) << c.what << run.err;
    EXPECT_FALSE(tree.Exists("mirror")) << c.what;
  }
}

TEST(PublishCli, JsonKeysInTheirDocumentedOrder) {
  TempTree tree;
  CopySampleInstallation(tree);
  const CliRun run = RunInTree(tree, {"publish", "game", "-o", "mirror", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "--json draws no progress";
  const Json out = Json::parse(run.out);
  std::vector<std::string> keys;
  for (const auto& item : out.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ok", "status", "error", "output", "release", "files",
                                            "bytes", "catalogue", "sha256_list", "sha256_list_made",
                                            "unsafe_keys", "verification"}));
  EXPECT_EQ(out["status"], "published");
  EXPECT_EQ(out["files"], 6);
  EXPECT_EQ(out["catalogue"], "mirror/1.0.3");

  tree.Write("game/Tavrin.exe", "spoiled");
  const CliRun broken = RunInTree(tree, {"publish", "game", "-o", "mirror2", "--json"});
  EXPECT_EQ(broken.status, 1);
  const Json refused = Json::parse(broken.out);
  EXPECT_EQ(refused["status"], "good_copy_broken");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["verification"]["differing"].size(), 1U);
}

}  // namespace
