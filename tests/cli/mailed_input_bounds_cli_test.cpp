// What comes from outside, end to end: forged mails and packs (a zip bomb's shared records, a
// stream that inflates past any log, a report nested a hundred thousand deep, a pack entry named
// in GBK) are each named and refused or read within bounds, and the output is always printed;
// mailed logs are found by what they hold, whatever the attachment was renamed to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/inflation_budget.h"
#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "repair/pack_manifest.h"
#include "resources/texts.h"
#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

using Json = nlohmann::ordered_json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  for (const std::string& line : PrintedLines(out)) lines.push_back(Json::parse(line));
  return lines;
}

std::string CorpusLog(const std::string& file) {
  return ReadWholeFile(std::string(TAVRIN_LOG_CORPUS_DIR "/") + file);
}

const std::string kOomLog = CorpusLog("rimworld-uhd630-oom-crash.log");

// A thousand directory records that all point at one log's data, as a zip bomb's do: none is
// read, each is named, and the archive is reported as holding no log.
TEST(MailedInputBounds, AZipBombsSharedRecordsAreEachNamedAndNoneRead) {
  TempTree tree;
  std::vector<ZipMember> members = {{"0000.log", {kOomLog}}};
  for (int i = 1; i < 1000; ++i) {
    ZipMember shared;
    shared.name = std::to_string(10000 + i).substr(1) + ".log";
    shared.shares_data_of = 0;
    members.push_back(shared);
  }
  tree.Write("bomb.zip", ZipOf(members));
  const CliRun run = RunInTree(tree, {"analyse", "--json", "--summary", "--log", "bomb.zip"});
  EXPECT_EQ(run.status, 2) << run.err;
  const std::vector<Json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u) << "one record (no log), then the summary";
  EXPECT_EQ(lines[0]["error"], texts::kReasonNoLogInArchive);
  const Json& passed_over = lines[1]["summary"]["passed_over"];
  ASSERT_EQ(passed_over.size(), 1000u);
  EXPECT_EQ(passed_over[0]["path"], "bomb.zip:0000.log");
  EXPECT_EQ(passed_over[999]["path"], "bomb.zip:0999.log");
  for (const Json& file : passed_over) EXPECT_EQ(file["reason"], "overlapping") << file;
  EXPECT_TRUE(Has(run.err, "tavrin-doctor-cli: bomb.zip:0500.log: passed over: " +
                               std::string(texts::kReasonOverlappingEntry) + "\n"))
      << run.err.substr(0, 400);
}

// A gzip log of one line repeated a thousand times more than it compresses to: read to the limit
// (the floor, for so small a file), reported read in part with the reason, and nothing more
// inflated. A real log compressed as well stays below the floor and is read whole (core tests).
TEST(MailedInputBounds, InflationPastTheLimitIsReadInPartAndNamed) {
  TempTree tree;
  const std::string line = "NullReferenceException: Object reference not set to an instance\n";
  const std::uint64_t lines = (std::uint64_t{96} << 20) / line.size();
  const std::string bomb = GzipOf({Repeated{line, lines}});
  ASSERT_LT(bomb.size() * archive::kInflationRatio, archive::kInflationFloor);
  tree.Write("Player.log.gz", bomb);
  const CliRun run = RunInTree(tree, {"analyse", "--json", "--log", "Player.log.gz"});
  EXPECT_EQ(run.status, 2) << run.err;
  const Json record = Json::parse(run.out);
  EXPECT_EQ(record["error"], texts::kReasonInflationLimit);
  EXPECT_EQ(record["bytes"], archive::kInflationFloor);
  EXPECT_EQ(run.err, "tavrin-doctor-cli: Player.log.gz: " +
                         std::string(texts::kReasonInflationLimit) + "\n");
}

// A report of a hundred thousand nested arrays, a tenth of a MiB: refused with the reason, never a
// crash, in text and in JSON.
TEST(MailedInputBounds, AReportNestedTooDeepIsRefusedNotCrashedOn) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  tree.Write("deep.json", std::string(100000, '[') + std::string(100000, ']'));
  const CliRun text = RunInTree(tree, {"pack", "--from", "good", "--for", "deep.json", "-o", "p"});
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.err,
            "tavrin-doctor-cli: deep.json: " + std::string(texts::kReasonReportTooDeep) + "\n");
  const CliRun json =
      RunInTree(tree, {"pack", "--from", "good", "--for", "deep.json", "-o", "p", "--json"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(Json::parse(json.out)["error"], texts::kReasonReportTooDeep);
  EXPECT_FALSE(tree.Exists("p"));
}

// A pack whose archiver wrote a name in GBK (not UTF-8): the repair is done, the JSON is printed
// with U+FFFD for the bytes that are not UTF-8, and the text shows them as octal escapes.
TEST(MailedInputBounds, APackEntryNamedInGbkLeavesTheOutputWhole) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  const std::string dll = tree.Read("good/UnityPlayer.dll");
  const std::uint32_t crc = checksum::Crc32Of(dll.data(), dll.size());
  const std::string manifest = repair::ManifestText(repair::PackManifest{
      "1.0.3", {{u"/UnityPlayer.dll", {crc, checksum::Sha256Of(dll.data(), dll.size())}}}});
  const std::string gbk_name = "\xB1\xC0\xC0\xA3.txt";  // 崩溃.txt in GBK
  const std::string pack = ZipOf(
      {{repair::kManifestName, {manifest}}, {"UnityPlayer.dll", {dll}}, {gbk_name, {"notes"}}});
  tree.Write("fix.zip", pack);
  const CliRun json = RunInTree(tree, {"repair", "game", "--from", "fix.zip", "--json"});
  EXPECT_EQ(json.status, 1) << json.err;  // level0 has no copy in the pack
  ASSERT_FALSE(json.out.empty()) << json.err;
  const Json out = Json::parse(json.out);
  ASSERT_EQ(out["refused"].size(), 1u);
  EXPECT_EQ(out["refused"][0]["name"], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt");
  EXPECT_EQ(out["refused"][0]["reason"], "outside_game");  // a name that is no key
  ASSERT_EQ(out["files"].size(), 2u);
  EXPECT_EQ(out["files"][1]["path"], "/UnityPlayer.dll");
  EXPECT_EQ(out["files"][1]["outcome"], "repaired");
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), dll);

  tree.Write("fix.zip", pack);
  const CliRun text = RunInTree(tree, {"repair", "game", "--from", "fix.zip", "--dry-run"});
  EXPECT_TRUE(Has(text.out, "已拒绝 \\261\\300\\300\\243.txt: ")) << text.out;
}

// Attachments renamed by the mail (a copy's "(1)", a Chinese name, a plain "log.txt" that is
// gzip) are read by what their first KiB holds; the other files are named as passed over.
TEST(MailedInputBounds, RenamedLogsAreReadByWhatTheyHoldAndTheRestNamed) {
  TempTree tree;
  tree.Write("mail/output_log (1).txt", kOomLog);
  tree.Write("mail/日志.txt", CorpusLog("gallipoli-rtx4070-missing-scripts-crash.utf16be.log"));
  tree.Write("mail/sub/log.txt", GzipOf(CorpusLog("oni-gtx960-startup.log")));
  tree.Write("mail/note.txt", "Hello, the game crashed after the intro. Log attached.\n");
  const CliRun run = RunInTree(tree, {"analyse", "--json", "--summary", "--log", "mail"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0]["log"], "mail/output_log (1).txt");
  EXPECT_EQ(lines[0]["system"]["engine"], "2019.4.30f1");
  EXPECT_EQ(lines[1]["log"], "mail/sub/log.txt");
  EXPECT_EQ(lines[1]["system"]["engine"], "2018.4.14f1");
  EXPECT_EQ(lines[2]["log"], "mail/日志.txt");
  EXPECT_EQ(lines[2]["system"]["engine"], "6000.3.2f1");
  const Json& summary = lines[3]["summary"];
  EXPECT_EQ(summary["analysed"], 3);
  EXPECT_EQ(summary["passed_over"],
            Json::parse(R"([{"path": "mail/note.txt", "reason": "not_a_unity_log", "error": ")" +
                        std::string(texts::kReasonNotAUnityLog) + R"("}])"));
  EXPECT_EQ(run.err, "tavrin-doctor-cli: mail/note.txt: passed over: " +
                         std::string(texts::kReasonNotAUnityLog) + "\n");
}

}  // namespace
