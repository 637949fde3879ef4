// tavrin-doctor-cli pack, and repair from the pack it writes, end to end on copies of the sample
// installation: a player's report in, a pack out, the game repaired; the exit statuses; the JSON
// keys in their documented order; a hostile pack's entries named.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checksum/crc32.h"
#include "repair/pack_manifest.h"
#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// ordered_json keeps members in the order the program printed them, so comparing this vector
// checks the order as well as the names. A plain nlohmann::json would sort the keys, and a change
// of order in the output would pass.
Keys KeysOf(const Json& object) {
  Keys keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The player's side: verify --json, saved as report.json.
void SaveReport(const TempTree& tree) {
  // The broken sample makes verify return 1 while still printing its JSON. Any other status fails
  // the assertion and leaves this helper before the write, so no report.json appears.
  const CliRun verify = RunInTree(tree, {"verify", "game", "--json"});
  ASSERT_EQ(verify.status, 1) << verify.out << verify.err;
  tree.Write("report.json", verify.out);
}

TEST(PackCli, AReportInAPackOutTheGameRepaired) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  SaveReport(tree);
  const CliRun pack =
      RunInTree(tree, {"pack", "--from", "good", "--for", "report.json", "-o", "fix.zip"});
  EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
  // The whole list is compared, so a third packed file or another order fails too. The summary is
  // looked for on standard error, as standard output holds just the file lines.
  EXPECT_EQ(PrintedLines(pack.out),
            (std::vector<std::string>{"已打包 /Tavrin_Data/level0", "已打包 /UnityPlayer.dll"}));
  EXPECT_TRUE(Has(pack.err, "fix.zip: 2 个文件，")) << pack.err;

  // The source here is the pack and not the good folder, so the byte comparisons below show that
  // the pack itself carried the right contents.
  const CliRun repair = RunInTree(tree, {"repair", "game", "--from", "fix.zip"});
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_TRUE(Has(repair.out, "已修复 /UnityPlayer.dll\n")) << repair.out;
  EXPECT_TRUE(Has(repair.out, "版本正确!")) << repair.out;
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));
  EXPECT_EQ(tree.Read("game/Tavrin_Data/level0"), tree.Read("good/Tavrin_Data/level0"));
}

TEST(PackCli, ExitStatusSaysWhetherAPackWasWritten) {
  struct Case {
    const char* name;
    // Runs on a new broken copy of the sample, after the copying and before the command. It has to
    // leave report.json in the tree if the arguments name it or read it through "-".
    std::function<void(const TempTree&)> prepare;
    std::vector<std::string> args;
    // Passed to the command as it stands unless args[4] is "-", in which case the loop replaces it
    // with the saved report.
    std::string stdin_bytes;
    int status;
    const char* printed;  // on standard output or error
  };
  // The loop relies on the order of these words: counted from 0, "--for" is at 3 and its value at
  // 4. A new option has to go after that value.
  const std::vector<std::string> pack = {"pack",        "--from", "good",   "--for",
                                         "report.json", "-o",     "fix.zip"};
  // The expected statuses fall into three groups: 0 when the pack is written, 1 when the report
  // was understood but a copy has the wrong checksum or nothing is broken, and 2 when the report,
  // the good folder or the output path cannot be used.
  const Case cases[] = {
      {"the report from standard input",
       [](const TempTree& t) { SaveReport(t); },
       {"pack", "--from", "good", "--for", "-", "-o", "fix.zip"},
       "",
       0,
       "已打包 /UnityPlayer.dll"},
      {"a good copy that is not one",
       [](const TempTree& t) {
         // The report is made from the game folder, so it keeps the checksum the release expects;
         // the new bytes in the good copy then fail against it.
         SaveReport(t);
         t.Write("good/UnityPlayer.dll", "also changed");
       },
       pack, "", 1, "无法打包 /UnityPlayer.dll: CRC-32 "},
      {"nothing broken",
       [](const TempTree& t) {
         // The broken game has to go first: fs::copy with only the recursive option reports an
         // error for a file that already exists at the target.
         fs::remove_all(t.Path("game"));
         fs::copy(t.Path("good"), t.Path("game"), fs::copy_options::recursive);
         // SaveReport does not serve here, because it insists on status 1 and this game equals the
         // good copy.
         const CliRun verify = RunInTree(t, {"verify", "game", "--json"});
         t.Write("report.json", verify.out);
       },
       pack, "", 1, "the report names no broken file"},
      {"not a report", [](const TempTree& t) { t.Write("report.json", "{\"hello\": 1}"); }, pack,
       "", 2, "tavrin-doctor-cli: report.json: not a report of"},
      {"a report of no game",
       [](const TempTree& t) {
         // Verifying a subfolder of the installation still gives JSON to save, but the report has
         // no release, which pack needs, so the status is 2 and not 1.
         const CliRun verify = RunInTree(t, {"verify", "good/Tavrin_Data", "--json"});
         t.Write("report.json", verify.out);
       },
       pack, "", 2, "the report names no release"},
      {"no good installation",
       [](const TempTree& t) {
         SaveReport(t);
         fs::remove_all(t.Path("good"));
       },
       pack, "", 2, "tavrin-doctor-cli: good: not a folder to pack from"},
      {"the output in a missing folder",
       [](const TempTree& t) { SaveReport(t); },
       {"pack", "--from", "good", "--for", "report.json", "-o", "no/such/fix.zip"},
       "",
       2,
       "tavrin-doctor-cli: no/such/fix.zip: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    CopyBrokenSampleInstallation(tree);
    c.prepare(tree);
    // Read after prepare has run, since report.json does not exist before. With "-" as the value
    // of --for, the same bytes reach pack through standard input.
    const std::string stdin_bytes = c.args[4] == "-" ? tree.Read("report.json") : c.stdin_bytes;
    const CliRun run = RunInTree(tree, c.args, stdin_bytes);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(Has(run.out + run.err, c.printed)) << run.out << run.err;
    // Ties the file to the status in both directions: a pack after status 0, and none left behind
    // after 1 or 2.
    EXPECT_EQ(tree.Exists("fix.zip"), c.status == 0);
  }
}

TEST(PackCli, JsonKeysInTheirDocumentedOrder) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  SaveReport(tree);
  const CliRun pack = RunInTree(
      tree, {"pack", "--from", "good", "--for", "report.json", "-o", "fix.zip", "--json"});
  EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
  const Json out = Json::parse(pack.out);
  EXPECT_EQ(KeysOf(out), (Keys{"ok", "error", "output", "release", "files", "bytes"}));
  EXPECT_TRUE(out["ok"].get<bool>());
  EXPECT_EQ(out["release"], "1.0.3");
  ASSERT_EQ(out["files"].size(), 2u);
  EXPECT_EQ(KeysOf(out["files"][0]), (Keys{"path", "outcome", "expected", "actual", "error",
                                           "expected_sha256", "actual_sha256"}));
  EXPECT_EQ(out["files"][0]["outcome"], "packed");
  EXPECT_EQ(out["files"][0]["expected"], out["files"][0]["actual"]);

  // The support engineer's second step reads a repair's report too.
  const CliRun repair = RunInTree(tree, {"repair", "game", "--from", "fix.zip", "--json"});
  const Json repaired = Json::parse(repair.out);
  EXPECT_EQ(repaired["pack_release"], "1.0.3");
  EXPECT_TRUE(repaired["ok"].get<bool>());
}

TEST(PackCli, AHostilePacksEntriesAreNamedAndNotTaken) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  const std::string dll = tree.Read("good/UnityPlayer.dll");
  const std::uint32_t crc = checksum::Crc32Of(dll.data(), dll.size());
  const std::string manifest =
      repair::ManifestText(repair::PackManifest{"1.0.3", {{u"/UnityPlayer.dll", {crc, {}}}}});
  tree.Write("hostile.zip", ZipOf({{repair::kManifestName, {manifest}},
                                   {"UnityPlayer.dll", {dll}},
                                   {"../escaped.dll", {dll}}}));
  const CliRun run = RunInTree(tree, {"repair", "game", "--from", "hostile.zip"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;  // level0 has no copy in the pack
  EXPECT_TRUE(Has(run.out, "已拒绝 ../escaped.dll: its name could reach outside the game folder"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "已修复 /UnityPlayer.dll")) << run.out;
  EXPECT_FALSE(fs::exists(tree.Path("escaped.dll")));

  const CliRun json = RunInTree(tree, {"repair", "game", "--from", "hostile.zip", "--json"});
  const Json out = Json::parse(json.out);
  ASSERT_EQ(out["refused"].size(), 1u);
  EXPECT_EQ(KeysOf(out["refused"][0]),
            (Keys{"name", "reason", "crc", "expected", "sha256", "expected_sha256"}));
  EXPECT_EQ(out["refused"][0]["reason"], "outside_game");
}

}  // namespace
