// Logs as customer service receives them, end to end: gzip and zip logs, standard input, folders
// of logs; each reported as the plain log would be, under its own name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

using nlohmann::json;

const std::string kCorpus = TAVRIN_LOG_CORPUS_DIR;
const std::string kOomLog = ReadWholeFile(kCorpus + "/rimworld-uhd630-oom-crash.log");
const std::string kGdiLog = ReadWholeFile(kCorpus + "/ksp-gdi-generic-crash.log");

std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> records;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    records.push_back(json::parse(text.substr(start, end - start)));
  }
  return records;
}

// A record with its "log" name taken out, to compare with the plain log's.
json WithoutName(json record) {
  record.erase("log");
  return record;
}

CliRun RunIn(const TempTree& tree, const std::vector<std::string>& args,
             const std::string& stdin_bytes = "") {
  CliCall call;
  call.args = args;
  call.cwd = tree.root();
  call.stdin_bytes = stdin_bytes;
  call.launcher = "timeout 20";  // a pipe waited on for ever fails instead of hanging the run
  return RunCli(call);
}

class MailedLogsCli : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("plain/oom.log", kOomLog);
    tree.Write("plain/gdi.log", kGdiLog);
  }
  // analyse --json of the plain log, name left out.
  json PlainRecord(const std::string& name) {
    const CliRun run = RunIn(tree, {"analyse", "--json", "--log", "plain/" + name});
    EXPECT_EQ(run.status, 0) << run.err;
    return WithoutName(json::parse(run.out));
  }
  TempTree tree;
};

// Standard input takes a gzip log as it is (known by its first bytes), for both commands.
TEST_F(MailedLogsCli, StandardInputTakesAGzipLog) {
  const CliRun analysed = RunIn(tree, {"analyse", "--json", "--log", "-"}, GzipOf(kOomLog));
  EXPECT_EQ(analysed.status, 0) << analysed.err;
  const json record = json::parse(analysed.out);
  EXPECT_EQ(record["log"], "-");
  EXPECT_EQ(WithoutName(record), PlainRecord("oom.log"));

  const CliRun plain = RunIn(tree, {"diagnose", "--json", "--log", "plain/gdi.log"});
  const CliRun gzipped = RunIn(tree, {"diagnose", "--json", "--log", "-"}, GzipOf(kGdiLog));
  EXPECT_EQ(gzipped.status, 0) << gzipped.err;
  json plain_record = json::parse(plain.out);
  json gzipped_record = json::parse(gzipped.out);
  EXPECT_EQ(gzipped_record["log"], "-");
  EXPECT_EQ(WithoutName(gzipped_record), WithoutName(plain_record));
}

// A zip archive needs its directory at its end: from standard input it is refused, clearly.
TEST_F(MailedLogsCli, AZipOnStandardInputIsRefusedWithTheReason) {
  const std::string zip = ZipOf({{"Player.log", {kOomLog}}});
  const std::string reason = texts::kReasonArchiveNotSeekable;
  const CliRun analysed = RunIn(tree, {"analyse", "--json", "--log", "-"}, zip);
  EXPECT_EQ(analysed.status, 2);
  EXPECT_EQ(json::parse(analysed.out)["error"], reason);
  EXPECT_EQ(analysed.err, "tavrin-doctor-cli: -: " + reason + "\n");
  const CliRun in_text = RunIn(tree, {"analyse", "--log", "-"}, zip);
  EXPECT_EQ(in_text.status, 2);
  EXPECT_EQ(in_text.out.find(texts::Utf8(texts::kAdviceFallback)), std::string::npos)
      << "nothing was read, so nothing may be called fine: " << in_text.out;
  const CliRun diagnosed = RunIn(tree, {"diagnose", "--log", "-"}, zip);
  EXPECT_EQ(diagnosed.status, 2);
  EXPECT_EQ(diagnosed.out, "");
  EXPECT_EQ(diagnosed.err, "tavrin-doctor-cli: -: " + reason + "\n");
}

// A folder of mail: each log in name order under its own name, the zip's logs as
// "archive.zip:inner/path"; a cut gzip is reported and the rest still analysed.
TEST_F(MailedLogsCli, AnalyseWalksAFolderOfMail) {
  tree.Write("mail/1/Player.log.gz", GzipOf(kOomLog));
  tree.Write("mail/2/logs.zip", ZipOf({{"b/output_log.txt", {kGdiLog}},
                                       {"a/Player.log", {kOomLog}},
                                       {"a/screenshot.png", {"png"}}}));
  const std::string cut = GzipOf(kGdiLog);
  tree.Write("mail/3-cut.log.gz", cut.substr(0, cut.size() / 2));
  tree.Write("mail/readme.txt", "not a log");
  const CliRun run = RunIn(tree, {"analyse", "--json", "--log", "mail"});
  EXPECT_EQ(run.status, 2);
  const std::vector<json> records = JsonLines(run.out);
  ASSERT_EQ(records.size(), 4u) << run.out;
  EXPECT_EQ(records[0]["log"], "mail/1/Player.log.gz");
  EXPECT_EQ(WithoutName(records[0]), PlainRecord("oom.log"));
  EXPECT_EQ(records[1]["log"], "mail/2/logs.zip:a/Player.log");
  EXPECT_EQ(WithoutName(records[1]), PlainRecord("oom.log"));
  EXPECT_EQ(records[2]["log"], "mail/2/logs.zip:b/output_log.txt");
  EXPECT_EQ(WithoutName(records[2]), PlainRecord("gdi.log"));
  EXPECT_EQ(records[3]["log"], "mail/3-cut.log.gz");
  EXPECT_EQ(records[3]["error"], texts::kReasonTruncatedData);
  const std::string not_a_log = texts::kReasonNotAUnityLog;
  EXPECT_EQ(run.err,
            "tavrin-doctor-cli: mail/3-cut.log.gz: " + std::string(texts::kReasonTruncatedData) +
                "\n" +
                "tavrin-doctor-cli: mail/2/logs.zip:a/screenshot.png: passed over: " + not_a_log +
                "\ntavrin-doctor-cli: mail/readme.txt: passed over: " + not_a_log + "\n");
}

// Text output heads each log with its name once there are several, for diagnose too.
TEST_F(MailedLogsCli, EachLogOfAnArchiveIsHeadedByItsName) {
  tree.Write("mail.zip", ZipOf({{"b.log", {kGdiLog}}, {"a.log", {kOomLog}}}));
  const CliRun analysed = RunIn(tree, {"analyse", "--log", "mail.zip"});
  EXPECT_EQ(analysed.status, 0) << analysed.err;
  EXPECT_EQ(analysed.out.find("== mail.zip:a.log\n"), 0u) << analysed.out;
  EXPECT_NE(analysed.out.find("\n== mail.zip:b.log\n"), std::string::npos) << analysed.out;

  const CliRun diagnosed = RunIn(tree, {"diagnose", "--json", "--log", "mail.zip"});
  EXPECT_EQ(diagnosed.status, 0) << diagnosed.err;
  const std::vector<json> records = JsonLines(diagnosed.out);
  ASSERT_EQ(records.size(), 2u) << diagnosed.out;
  EXPECT_EQ(records[0]["log"], "mail.zip:a.log");
  EXPECT_EQ(records[1]["log"], "mail.zip:b.log");
}

// A link to a folder is not followed (it could lead anywhere, or round in a loop); a link to a log
// is read; a pipe named like a log is passed over, never waited on.
TEST_F(MailedLogsCli, AFolderWalkFollowsNoFolderLinkAndWaitsOnNoPipe) {
  tree.Write("elsewhere/secret.log", kGdiLog);
  tree.Write("mail/a.log", kOomLog);
  ASSERT_EQ(symlink("../elsewhere", tree.Path("mail/b-folder-link").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere/secret.log", tree.Path("mail/c-link.log").c_str()), 0);
  ASSERT_EQ(mkfifo(tree.Path("mail/d-pipe.log").c_str(), 0600), 0);
  const CliRun run = RunIn(tree, {"analyse", "--json", "--log", "mail"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<json> records = JsonLines(run.out);
  ASSERT_EQ(records.size(), 2u) << run.out;
  EXPECT_EQ(records[0]["log"], "mail/a.log");
  EXPECT_EQ(records[1]["log"], "mail/c-link.log");
}

// diagnose reads one log: a folder is still refused, as before.
TEST_F(MailedLogsCli, DiagnoseStillRefusesAFolder) {
  const CliRun run = RunIn(tree, {"diagnose", "--log", "plain"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("plain: Is a directory"), std::string::npos) << run.err;
}

}  // namespace
