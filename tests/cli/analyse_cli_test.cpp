// tavrin-doctor-cli analyse end to end: the text report, JSON Lines, --verify, unreadable logs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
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

std::string U8(const wchar_t* text) { return texts::Utf8(text); }

// start/ holds the catalogue "1.0.3"; start/game is the sample installation of that release,
// whose log names an Intel HD Graphics 4000 and a video just before its crash.
class AnalyseCli : public testing::Test {
 protected:
  void SetUp() override { CopySampleInstallation(tree); }
  TempTree tree;
};

TEST_F(AnalyseCli, TextReportHasTheFactsEachFindingAndTheCrash) {
  const CliRun run = RunCli({"analyse", "game"}, tree.root());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      "显卡：Intel(R) HD Graphics 4000（Intel，集成显卡）",
      "系统：未知，未知，引擎 5.2.3f1",
      "[video] 1 行，首见第 9 行：" + U8(texts::kAdviceVideo),
      "[integrated-gpu] 1 行，首见第 5 行：" + U8(texts::kAdviceGraphics),
      "崩溃：第 9 行",
  };
  EXPECT_EQ(SplitLines(run.out), expected);
  EXPECT_EQ(run.err, "");
}

TEST_F(AnalyseCli, ALogWithoutFindingsGetsTheGeneralAdvice) {
  const CliRun run = RunCli({"analyse", "--log", kCorpus + "/oni-gtx960-startup.log"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {"显卡：NVIDIA GeForce GTX 960（NVIDIA，独立显卡）",
                                             "系统：未知，未知，引擎 2018.4.14f1",
                                             U8(texts::kAdviceFallback)};
  EXPECT_EQ(SplitLines(run.out), expected);
}

// --for-player-reply, over logs whose advice asks for the log (a crash, an exception storm, no
// finding) and one whose advice does not: the same report line for line, the finding texts in
// their reply form, none asking to mail the log; in JSON only the findings' "text" differs.
TEST_F(AnalyseCli, ForAPlayerReplyTheAdviceDoesNotAskForTheLog) {
  const std::vector<std::string> logs = {"ksp-gdi-generic-crash.log",
                                         "rimworld-rtx3050laptop-exception-storm.log",
                                         "oni-gtx960-startup.log", "eco-hd630-device-removed.log"};
  std::vector<std::string> named;
  for (const std::string& log : logs) named.insert(named.end(), {"--log", kCorpus + "/" + log});
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "analyse");
    args.insert(args.end(), named.begin(), named.end());
    const CliRun done = RunCli(args);
    EXPECT_EQ(done.status, 0) << done.err;
    return SplitLines(done.out);
  };
  const std::string mailbox = TAVRIN_CUSTOMER_SERVICE_EMAIL;
  const std::vector<std::string> whole = run({});
  const std::vector<std::string> reply = run({"--for-player-reply"});
  ASSERT_EQ(reply.size(), whole.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(reply[i].find(mailbox), std::string::npos) << reply[i];
    if (reply[i] == whole[i]) continue;
    ++changed;
    EXPECT_NE(whole[i].find(mailbox), std::string::npos)
        << "only a line asking for the log: " << whole[i];
  }
  EXPECT_EQ(changed, 3u) << "the crash, the storm, the fallback";

  const std::vector<std::string> whole_json = run({"--json"});
  const std::vector<std::string> reply_json = run({"--json", "--for-player-reply"});
  ASSERT_EQ(reply_json.size(), logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    json expected = json::parse(whole_json[i]);
    const json got = json::parse(reply_json[i]);
    ASSERT_EQ(got["findings"].size(), expected["findings"].size());
    for (std::size_t f = 0; f < expected["findings"].size(); ++f) {
      const std::string text = expected["findings"][f]["text"];
      const std::string reply_text = got["findings"][f]["text"];
      if (text.find(mailbox) == std::string::npos) {
        EXPECT_EQ(reply_text, text);
      }
      expected["findings"][f]["text"] = reply_text;
    }
    EXPECT_EQ(got, expected) << logs[i] << ": only the texts differ";
    EXPECT_EQ(got.dump().find(mailbox), std::string::npos) << got.dump();
  }
}

// Several logs: one JSON object per line for each, the unreadable one with its reason in "error"
// and named on standard error, and status 2.
TEST_F(AnalyseCli, JsonLinesForSeveralLogsOneOfThemMissing) {
  const std::string oom = kCorpus + "/rimworld-uhd630-oom-crash.log";
  const std::string missing = tree.Path("no-such.log");
  const std::string gdi = kCorpus + "/ksp-gdi-generic-crash.log";
  const CliRun run = RunCli({"analyse", "--json", "--log", oom, "--log", missing, "--log", gdi});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const json expected = {
      {"log", oom},
      {"lines", 71},
      {"bytes", fs::file_size(oom)},
      {"system",
       {{"gpu", "Intel(R) UHD Graphics 630"},
        {"gpu_vendor", "intel"},
        {"integrated_gpu", true},
        {"os", "10.0.0"},
        {"engine", "2019.4.30f1"},
        {"bits", 64}}},
      {"crash", {{"line", 63}}},
      {"findings",
       {{{"id", "integrated-gpu"}, {"line", 8}, {"count", 1}, {"text", U8(texts::kAdviceGraphics)}},
        {{"id", "out-of-memory"},
         {"line", 32},
         {"count", 2},
         {"text", U8(texts::kAdviceOutOfMemory)}}}},
      {"verify", nullptr},
      {"error", nullptr},
  };
  EXPECT_EQ(json::parse(lines[0]), expected);
  const json unreadable = json::parse(lines[1]);
  EXPECT_EQ(unreadable["log"], missing);
  EXPECT_EQ(unreadable["error"], "No such file or directory");
  EXPECT_TRUE(unreadable["lines"].is_null());
  const json second = json::parse(lines[2]);
  EXPECT_EQ(second["log"], gdi);
  EXPECT_EQ(second["system"]["gpu_vendor"], "other");
  EXPECT_TRUE(second["system"]["integrated_gpu"].is_null());
  EXPECT_EQ(second["findings"][0]["id"], "crash");
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
}

// --verify puts exactly what verify --json prints into each report, its keys in the same order.
TEST_F(AnalyseCli, VerifyAddsTheVerificationAsVerifyPrintsIt) {
  tree.Write("game/UnityPlayer.dll", "changed");
  const CliRun verify = RunCli({"verify", "game", "--json"}, tree.root());
  ASSERT_EQ(verify.status, 1) << verify.err;
  const CliRun run = RunCli({"analyse", "game", "--verify", "--json"}, tree.root());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(run.out)["verify"], json::parse(verify.out));
  EXPECT_EQ(nlohmann::ordered_json::parse(run.out)["verify"].dump(),
            nlohmann::ordered_json::parse(verify.out).dump());
}

TEST_F(AnalyseCli, VerifyInTextAddsVerifysLines) {
  const CliRun run = RunCli({"analyse", "game", "--verify"}, tree.root());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), U8(texts::kVersionCorrect));
}

TEST_F(AnalyseCli, BadArgumentsGiveStatus2AndNoReport) {
  const std::string log = kCorpus + "/oni-gtx960-startup.log";
  const std::vector<std::vector<std::string>> calls = {
      {"analyse"},
      {"analyse", "game", "--log", log},
      {"analyse", "--log", log, "--verify"},
      {"analyse", ""},
      {"analyse", "--log", ""},
      {"analyse", "game", "--verify", "--catalogues", ""},
  };
  for (const std::vector<std::string>& args : calls) {
    const CliRun run = RunCli(args, tree.root());
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "") << args.back();
  }
}

// A directory, a game directory whose log is a pipe with no writer, a game directory without a
// log: refused, never waited on. (A pipe the user names with --log is read: named_input_cli_test.)
TEST_F(AnalyseCli, WhatIsNoLogFileIsRefused) {
  tree.MakeDir("pipe-game/Tavrin_Data");
  ASSERT_EQ(mkfifo(tree.Path("pipe-game/Tavrin_Data/output_log.txt").c_str(), 0600), 0);
  tree.MakeDir("empty-game");
  // A folder named by --log is walked for logs; one that holds none is refused.
  const std::vector<std::vector<std::string>> calls = {
      {"analyse", "--log", tree.Path("empty-game")},
      {"analyse", "pipe-game"},
      {"analyse", "--json", "empty-game"},
  };
  for (const std::vector<std::string>& args : calls) {
    const CliRun run = RunCli(args, tree.root());
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err, "") << args.back();
    if (args[1] == "--json") {
      EXPECT_FALSE(json::parse(run.out)["error"].is_null()) << "a record that says why";
    } else {
      EXPECT_EQ(run.out, "") << args.back();
    }
  }
}

// The verification is not lost with a log that cannot be read.
TEST_F(AnalyseCli, VerifyJsonIsPrintedEvenWithoutALog) {
  fs::remove(tree.Path("game/Tavrin_Data/output_log.txt"));
  const CliRun run = RunCli({"analyse", "game", "--verify", "--json"}, tree.root());
  EXPECT_EQ(run.status, 2);
  const json record = json::parse(run.out);
  EXPECT_EQ(record["error"], "No such file or directory");
  EXPECT_EQ(record["verify"]["ok"], true);
  EXPECT_EQ(record["verify"]["release"], "1.0.3");
}

// What the log says about the machine is the log's own text: escaped on a terminal, exact in JSON.
TEST_F(AnalyseCli, TheLogsOwnWordsCannotDriveTheTerminal) {
  const std::string gpu = "Evil\x1b[2J\x1b[1;1HGPU";
  const std::string log =
      tree.Write("evil.log", "Direct3D:\n    Renderer: " + gpu + "\nOS: Win\rdows\n");
  const CliRun text = RunCli({"analyse", "--log", log, "--log", log});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Evil\\033[2J\\033[1;1HGPU"), std::string::npos) << text.out;
  const CliRun json_run = RunCli({"analyse", "--json", "--log", log});
  EXPECT_EQ(json::parse(json_run.out)["system"]["gpu"], gpu);
}

}  // namespace
