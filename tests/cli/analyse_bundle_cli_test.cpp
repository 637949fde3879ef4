// analyse over support bundles end to end: a bundle report wrote is one input whose verification
// and checks stand beside its logs' findings (text and JSON), a forged bundle is named damaged
// while the other inputs go on, and --triage over a mailed folder mixing a bundle, a zip of logs,
// a plain log and a junk file gives a row for each and the crashes grouped by signature.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string kCorpus = TAVRIN_LOG_CORPUS_DIR;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> KeysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(Json::parse(out.substr(start, end - start)));
  }
  return lines;
}

// The objects of the lines that have key, in order.
std::vector<Json> WithKey(const std::vector<Json>& lines, const std::string& key) {
  std::vector<Json> found;
  for (const Json& line : lines) {
    if (line.contains(key)) found.push_back(line[key]);
  }
  return found;
}

// A bundle written by report for the broken sample installation (a file changed, one missing)
// whose log is a real crash of another game; its path in the tree.
std::string WriteBundle(const TempTree& tree, const std::string& log, const std::string& output) {
  tree.Write("game/Tavrin_Data/output_log.txt", ReadWholeFile(kCorpus + "/" + log));
  const CliRun run = RunInTree(tree, {"report", "game", "-o", output});
  EXPECT_EQ(run.status, 0) << run.err;
  return tree.Path(output);
}

TEST(AnalyseBundleCli, ABundleIsOneInputWithItsVerificationBesideTheFindings) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  const std::string bundle = WriteBundle(tree, "rimworld-rx570-oom-crash.log", "bundle.zip");

  const CliRun text = RunInTree(tree, {"analyse", "--log", "bundle.zip"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(Has(text.out, "支持包：bundle.zip（工具 ")) << text.out;
  EXPECT_TRUE(Has(text.out, "安装校验：版本 1.0.3，6 个文件：4 个完好，1 个损坏，1 个缺失"))
      << text.out;
  EXPECT_TRUE(Has(text.out, "== bundle.zip:logs/output_log.txt")) << text.out;
  EXPECT_TRUE(Has(text.out, "[out-of-memory]")) << text.out;
  EXPECT_FALSE(Has(text.err, "passed over")) << "the bundle's own documents: " << text.err;

  const CliRun json = RunInTree(tree, {"analyse", "--json", "--log", "bundle.zip"});
  EXPECT_EQ(json.status, 0) << json.err;
  const std::vector<Json> records = JsonLines(json.out);
  ASSERT_EQ(records.size(), 1u) << json.out;
  std::vector<std::string> keys;
  for (const auto& item : records[0].items()) keys.push_back(item.key());
  const std::vector<std::string> expected_keys = {"log",      "lines",  "bytes", "system", "crash",
                                                  "findings", "verify", "error", "bundle"};
  EXPECT_EQ(keys, expected_keys) << "the record's keys as before, the bundle's last";
  const Json& state = records[0]["bundle"];
  EXPECT_EQ(state["path"], "bundle.zip");
  EXPECT_EQ(state["state"], "read");
  EXPECT_EQ(state["verification"]["release"], "1.0.3");
  EXPECT_EQ(state["verification"]["whole"], 4);
  EXPECT_EQ(state["verification"]["differing"], 1);
  EXPECT_EQ(state["verification"]["missing"], 1);
  EXPECT_TRUE(state["checks_not_ok"].is_array());
  for (const Json& check : state["checks_not_ok"]) EXPECT_NE(check["verdict"], "ok") << check;
}

// A forged bundle: a manifest of 128 MiB of blanks beside a verification. It is named damaged
// with the reason, its log is still analysed, the plain log after it too, and the run fails.
TEST(AnalyseBundleCli, ADamagedBundleIsNamedAndTheOtherInputsGoOn) {
  TempTree tree;
  tree.Write(
      "mail/a-forged.zip",
      ZipOf({{"manifest.json", {std::string(64, ' '), 2u << 20}},
             {"verification.json", {"{}"}},
             {"logs/Player.log", {ReadWholeFile(kCorpus + "/rimworld-rx570-oom-crash.log")}}}));
  tree.Write("mail/b.log", ReadWholeFile(kCorpus + "/rimworld-rtx4090-oom-crash.log"));
  const CliRun run = RunInTree(tree, {"analyse", "--json", "--log", "mail"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err,
                  "mail/a-forged.zip: damaged support bundle: manifest.json is longer "
                  "than 16 MiB"))
      << run.err;
  const std::vector<Json> records = JsonLines(run.out);
  ASSERT_EQ(records.size(), 2u) << run.out;
  EXPECT_EQ(records[0]["log"], "mail/a-forged.zip:logs/Player.log");
  EXPECT_EQ(records[0]["bundle"]["state"], "damaged");
  EXPECT_EQ(records[0]["bundle"]["damage"], "too_large");
  EXPECT_TRUE(records[0]["bundle"]["verification"].is_null());
  EXPECT_EQ(records[0]["findings"][0]["id"], "out-of-memory") << "its log is still read";
  EXPECT_EQ(records[1]["log"], "mail/b.log");
  EXPECT_FALSE(records[1].contains("bundle"));
}

// Two bundles of one crash, a zip of logs whose second log is the first's crash on another
// machine (other addresses, folders), a plain log and a junk file.
void WriteMail(const TempTree& tree) {
  CopyBrokenSampleInstallation(tree);
  tree.MakeDir("mail");
  WriteBundle(tree, "rimworld-rx570-oom-crash.log", "mail/1-bundle.zip");
  WriteBundle(tree, "rimworld-rtx4090-oom-crash.log", "mail/2-bundle.zip");
  const std::string crash =
      "Initialize engine version: 2019.4.17f1\n"
      "Native stacktrace:\n"
      "\t/home/a/Game_Data/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so(+0xd5238) [0x7fb0e285b238]\n"
      "\t/lib/x86_64-linux-gnu/libpthread.so.0(+0x11390) [0x7fb0e55e0390]\n"
      "\t./Game.x86_64() [0x954160]\n";
  const std::string same_elsewhere =
      "Initialize engine version: 2019.4.17f1\n"
      "Native stacktrace:\n"
      "\t/srv/b/Game_Data/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so(+0xd5238) [0x7f11aa21b238]\n"
      "\t/usr/lib/libpthread.so.0(+0x11390) [0x7f11ac3e0390]\n"
      "\t/srv/b/Game.x86_64() [0x954160]\n";
  tree.Write("mail/3-logs.zip",
             ZipOf({{"a/Player.log", {crash}}, {"b/Player.log", {same_elsewhere}}}));
  tree.Write("mail/4-plain.log", ReadWholeFile(kCorpus + "/oni-gtx960-startup.log"));
  tree.Write("mail/5-junk.bin", std::string("\x7f"
                                            "ELF junk",
                                            9));
}

TEST(AnalyseBundleCli, TriageGivesARowPerInputAndGroupsTheCrashes) {
  TempTree tree;
  WriteMail(tree);
  const CliRun run = RunInTree(tree, {"analyse", "--triage", "--log", "mail"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string rows_start = "== 逐个输入：6 个\n";
  ASSERT_TRUE(Has(run.out, rows_start)) << run.out;
  EXPECT_EQ(run.out.find("== 汇总：5 个日志\n"), 0u) << "the totals first, as --summary has them";
  const std::string native =
      "原生崩溃 in UnityPlayer at UnityPlayer!UnityMain / "
      "UnityPlayer!UnityMain / UnityPlayer!UnityMain";
  const std::string mono = "原生崩溃 in Game.x86_64 at Game.x86_64";
  const std::string expected =
      rows_start + "mail/1-bundle.zip | 1.0.3：4/6 完好，1 损坏，1 缺失 | " + native +
      " | out-of-memory | Radeon RX 570 Series\n"
      "mail/2-bundle.zip | 1.0.3：4/6 完好，1 损坏，1 缺失 | " +
      native +
      " | out-of-memory | NVIDIA GeForce RTX 4090\n"
      "mail/3-logs.zip:a/Player.log | - | " +
      mono +
      " | - | -\n"
      "mail/3-logs.zip:b/Player.log | - | " +
      mono +
      " | - | -\n"
      "mail/4-plain.log | - | 无崩溃 | - | NVIDIA GeForce GTX 960\n"
      "mail/5-junk.bin | 跳过：not named as a log, and its first KiB is not a Unity player "
      "log's\n"
      "== 崩溃分组：2 种\n"
      "  2  " +
      native +
      "\n"
      "  2  " +
      mono + "\n";
  EXPECT_EQ(run.out.substr(run.out.find(rows_start)), expected);
}

TEST(AnalyseBundleCli, TriageInJsonKeepsTheSummaryLast) {
  TempTree tree;
  WriteMail(tree);
  const CliRun run = RunInTree(tree, {"analyse", "--triage", "--json", "--log", "mail"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Json> lines = JsonLines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().contains("summary")) << "the totals stay the last line";
  EXPECT_EQ(lines.back()["summary"]["logs"], 5);
  EXPECT_EQ(WithKey(lines, "log").size(), 5u) << "a record per log, as without --triage";
  const std::vector<Json> inputs = WithKey(lines, "input");
  ASSERT_EQ(inputs.size(), 6u);
  // The keys and their order are what scripts read, as docs/analyse.md lists them.
  const std::vector<std::string> input_keys = {"name",    "kind", "logs",  "installation", "crash",
                                               "finding", "gpu",  "error", "passed_over"};
  const std::vector<std::string> crash_keys = {"signature", "kind", "cause", "module",
                                               "frames",    "log",  "line"};
  EXPECT_EQ(KeysOf(inputs[0]), input_keys);
  EXPECT_EQ(KeysOf(inputs[0]["crash"]), crash_keys);
  EXPECT_EQ(inputs[0]["name"], "mail/1-bundle.zip");
  EXPECT_EQ(inputs[0]["kind"], "bundle");
  EXPECT_EQ(inputs[0]["installation"]["missing"], 1);
  EXPECT_EQ(inputs[0]["crash"]["module"], "UnityPlayer");
  EXPECT_EQ(inputs[0]["crash"]["log"], "mail/1-bundle.zip:logs/output_log.txt");
  EXPECT_EQ(inputs[0]["finding"], "out-of-memory");
  EXPECT_EQ(inputs[2]["crash"]["signature"], "native crash in Game.x86_64 at Game.x86_64");
  EXPECT_EQ(inputs[4]["crash"], nullptr);
  EXPECT_EQ(inputs[5]["kind"], "passed_over");
  EXPECT_EQ(inputs[5]["passed_over"]["reason"], "not_a_unity_log");
  const std::vector<Json> groups = WithKey(lines, "crash_group");
  ASSERT_EQ(groups.size(), 2u);
  const std::vector<std::string> group_keys = {"signature", "kind",  "cause", "module",
                                               "frames",    "count", "inputs"};
  EXPECT_EQ(KeysOf(groups[0]), group_keys);
  EXPECT_EQ(groups[0]["count"], 2);
  EXPECT_EQ(groups[0]["inputs"], (Json{"mail/1-bundle.zip", "mail/2-bundle.zip"}));
  EXPECT_EQ(groups[1]["inputs"],
            (Json{"mail/3-logs.zip:a/Player.log", "mail/3-logs.zip:b/Player.log"}));
  // A summary without --triage is as it was: records and the totals only.
  const CliRun plain = RunInTree(tree, {"analyse", "--summary", "--json", "--log", "mail"});
  EXPECT_EQ(JsonLines(plain.out).size(), 6u) << plain.out;
}

}  // namespace
