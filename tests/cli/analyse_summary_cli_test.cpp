// tavrin-doctor-cli analyse --summary end to end: the totals over the corpus of real logs in text
// and JSON, one JSON record per log whatever became of it, and the layout of an empty summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/analyse_summary.h"
#include "reports/json.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kCorpus = TAVRIN_LOG_CORPUS_DIR;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The 25 real logs of tests/data/logs (their facts and findings: core/log_corpus_test.cpp).
std::vector<std::string> CorpusLogs() {
  std::vector<std::string> logs;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
    if (entry.path().extension() == ".log") logs.push_back(entry.path().string());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

// analyse --summary over the corpus and one log that is not there.
std::vector<std::string> CorpusAndAMissingLog(const TempTree& tree) {
  std::vector<std::string> args = {"analyse", "--summary"};
  for (const std::string& log : CorpusLogs()) args.insert(args.end(), {"--log", log});
  args.insert(args.end(), {"--log", tree.Path("no-such.log")});
  return args;
}

TEST(AnalyseSummaryCli, CorpusTotalsInText) {
  TempTree tree;
  ASSERT_EQ(CorpusLogs().size(), 25u);
  const CliRun run = RunCli(CorpusAndAMissingLog(tree));
  EXPECT_EQ(run.status, 2) << "one log could not be read";
  EXPECT_NE(run.err.find("no-such.log"), std::string::npos) << run.err;
  const std::vector<std::string> expected = {
      "== 汇总：26 个日志",
      "已分析             25",
      "无法读取            1",
      "读取中断            0",
      "崩溃               12",
      "发现：",
      "  integrated-gpu    5",
      "  out-of-memory     7",
      "  device-removed    2",
      "  missing-plugin    2",
      "  missing-script    3",
      "  exception-storm   1",
      "  crash             6",
      "显卡厂商：",
      "  Intel             4",
      "  NVIDIA            9",
      "  AMD               4",
      "  其他              3",
      "  未知              5",
      "集成显卡            5",
      "引擎版本：",
      "  4.5.2f1           1",
      "  5.6.6f2           1",
      "  2018.3.13f1       1",
      "  2018.4.14f1       1",
      "  2019.2.17f1       3",
      "  2019.4.17f1       1",
      "  2019.4.26f1       1",
      "  2019.4.30f1       7",
      "  2020.3.25f1       1",
      "  2020.3.48f1       1",
      "  2021.3.16f1       1",
      "  6000.3.2f1        2",
      "  未知              4",
  };
  EXPECT_EQ(SplitLines(run.out), expected) << "the summary alone, no log's own report";
}

TEST(AnalyseSummaryCli, CorpusTotalsInJsonAfterEveryRecord) {
  TempTree tree;
  std::vector<std::string> args = CorpusAndAMissingLog(tree);
  args.push_back("--json");
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 27u) << "26 records and the summary";
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_FALSE(json::parse(lines[i]).contains("summary")) << lines[i];
  }
  const std::string expected =
      R"({"summary":{"logs":26,"analysed":25,"unreadable":1,"read_in_part":0,"crashes":12,)"
      R"("findings":{"xp":0,"win32":0,"patch":0,"video":0,"integrated-gpu":5,"out-of-memory":7,)"
      R"("impossible-allocation":0,"device-removed":2,"missing-data-folder":0,"missing-plugin":2,)"
      R"("plugin-failed-game-ran":0,"missing-script":3,"exception-storm":1,"crash":6},)"
      R"("gpu_vendors":{"intel":4,"nvidia":9,"amd":4,"other":3},"no_gpu":5,"integrated_gpus":5,)"
      R"("engines":{"4.5.2f1":1,"5.6.6f2":1,"2018.3.13f1":1,"2018.4.14f1":1,"2019.2.17f1":3,)"
      R"("2019.4.17f1":1,"2019.4.26f1":1,"2019.4.30f1":7,"2020.3.25f1":1,"2020.3.48f1":1,"2021.3.16f1":1,)"
      R"("6000.3.2f1":2},"no_engine":4,"passed_over":[]}})";
  // Compared as text: the key order is part of what scripts rely on.
  EXPECT_EQ(nlohmann::ordered_json::parse(lines.back()).dump(), expected);
}

// Whatever becomes of a log (read, not there, a directory, a read failing, a device with nothing
// in it) it gets exactly one record, in the order given, and with --summary the totals follow.
TEST(AnalyseSummaryCli, EveryLogGetsOneRecordInOrder) {
  TempTree tree;
  tree.MakeDir("a-directory");
  struct Log {
    std::string path;
    bool error;  // its record carries a reason
  };
  const std::vector<Log> logs = {
      {kCorpus + "/rimworld-uhd630-oom-crash.log", false},
      {tree.Path("no-such.log"), true},
      {tree.Path("a-directory"), true},
      {"/proc/self/mem", true},  // opens, but its first read fails (EIO)
      {"/dev/null", false},
      {kCorpus + "/oni-gtx960-startup.log", false},
  };
  std::vector<std::string> args = {"analyse", "--json"};
  for (const Log& log : logs) args.insert(args.end(), {"--log", log.path});

  const CliRun records = RunCli(args);
  args.push_back("--summary");
  const CliRun summarised = RunCli(args);
  for (const CliRun* run : {&records, &summarised}) {
    EXPECT_EQ(run->status, 2);
    for (const Log& log : logs) {
      EXPECT_EQ(run->err.find(log.path) != std::string::npos, log.error) << log.path;
    }
  }
  const std::vector<std::string> lines = SplitLines(records.out);
  ASSERT_EQ(lines.size(), logs.size()) << records.out;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const json record = json::parse(lines[i]);
    EXPECT_EQ(record["log"], logs[i].path);
    EXPECT_EQ(!record["error"].is_null(), logs[i].error) << lines[i];
  }
  const std::vector<std::string> with_summary = SplitLines(summarised.out);
  ASSERT_EQ(with_summary.size(), logs.size() + 1) << summarised.out;
  EXPECT_EQ(std::vector<std::string>(with_summary.begin(), with_summary.end() - 1), lines)
      << "--summary leaves the records as they are";
  const json summary = json::parse(with_summary.back())["summary"];
  EXPECT_EQ(summary["logs"], 6);
  EXPECT_EQ(summary["analysed"], 4);
  EXPECT_EQ(summary["unreadable"], 2);
  EXPECT_EQ(summary["read_in_part"], 1);
  EXPECT_EQ(summary["crashes"], 1);
  EXPECT_EQ(summary["no_gpu"], 2) << "the failed read and the empty device";
}

// What a log says of its engine is the log's own text: escaped on a terminal.
TEST(AnalyseSummaryCli, TheLogsOwnWordsCannotDriveTheTerminal) {
  TempTree tree;
  const std::string log =
      tree.Write("evil.log", "Initialize engine version: Evil\x1b[2J (0123456789ab)\n");
  const CliRun run = RunCli({"analyse", "--summary", "--log", log});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Evil\\033[2J  "), std::string::npos) << run.out;
}

// No logs at all (a folder without any): the counts are there, all 0, and nothing else.
TEST(AnalyseSummaryLayout, NoLogsAtAll) {
  const diagnose::LogSummary none;
  const std::vector<std::string> text = {
      "== 汇总：0 个日志", "已分析    0", "无法读取  0",
      "读取中断  0",       "崩溃      0", "集成显卡  0",
  };
  EXPECT_EQ(SummaryTextLines(none), text);
  EXPECT_EQ(CompactJson(SummaryJson(none)),
            R"({"summary":{"logs":0,"analysed":0,"unreadable":0,"read_in_part":0,"crashes":0,)"
            R"("findings":{"xp":0,"win32":0,"patch":0,"video":0,"integrated-gpu":0,)"
            R"("out-of-memory":0,"impossible-allocation":0,"device-removed":0,)"
            R"("missing-data-folder":0,"missing-plugin":0,"plugin-failed-game-ran":0,)"
            R"("missing-script":0,"exception-storm":0,"crash":0},)"
            R"("gpu_vendors":{"intel":0,"nvidia":0,"amd":0,"other":0},"no_gpu":0,)"
            R"("integrated_gpus":0,"engines":{},"no_engine":0,"passed_over":[]}})");
}

}  // namespace
