// tavrin-doctor-cli diagnose end to end: text and JSON output, exit status, unreadable logs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

const std::string kLogInGame = "Tavrin_Data/output_log.txt";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // Keeps a last line that has no line break: "a\nb" gives two lines, while "a\n" gives one and no
  // empty line after it.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string U8(const wchar_t* text) { return texts::Utf8(text); }

// A log with several hits: two rules on one line, a line too long for the classic reader, and
// a last line without a line break.
const std::string kSeveralHits = std::string(600, '#') + "\r\nIsXP == True, IsWin32 == True\r\n" +
                                 "load a.wmv.bin\r\nCrash!!!\r\nRenderer: Intel(R)";

TEST(DiagnoseCli, PrintsEachAdviceOnItsOwnLineInShowingOrder) {
  TempTree game;
  const std::string log = game.Write(kLogInGame, kSeveralHits);
  const std::vector<std::string> expected = {U8(texts::kAdviceXp), U8(texts::kAdvice32Bit),
                                             U8(texts::kAdviceVideo), U8(texts::kAdviceGraphics)};
  const std::vector<std::vector<std::string>> calls = {{"diagnose", game.root()},
                                                       {"diagnose", "--log", log}};
  for (const std::vector<std::string>& args : calls) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0) << args.back();
    EXPECT_EQ(SplitLines(run.out), expected) << args.back();
    EXPECT_EQ(run.err, "") << args.back();
  }
}

TEST(DiagnoseCli, PrintsOnlyTheFallbackWhenNothingMatched) {
  TempTree game;
  // Two near misses: "intel" in lower case, and "Crash!!!" without a .wmv line before it. In
  // kSeveralHits, "Intel" and a crash after "a.wmv.bin" do give advice.
  game.Write(kLogInGame, "intel\nCrash!!!\n");
  const CliRun run = RunCli({"diagnose", game.root()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, U8(texts::kAdviceFallback) + "\n");
}

TEST(DiagnoseCli, JsonIsOneObjectWithRuleLineAndText) {
  TempTree game;
  game.Write(kLogInGame, kSeveralHits);
  const CliRun run = RunCli({"diagnose", "--json", game.root()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);  // throws on any extra output
  const nlohmann::json expected = {
      {"log", game.root() + "/" + kLogInGame},
      {"advice",
       {{{"rule", "xp"}, {"line", 2}, {"text", U8(texts::kAdviceXp)}},
        {{"rule", "win32"}, {"line", 2}, {"text", U8(texts::kAdvice32Bit)}},
        {{"rule", "video"}, {"line", 4}, {"text", U8(texts::kAdviceVideo)}},
        {{"rule", "graphics"}, {"line", 5}, {"text", U8(texts::kAdviceGraphics)}}}},
      {"fallback", false},
  };
  EXPECT_EQ(report, expected);
}

TEST(DiagnoseCli, JsonOfACleanLogHasNoAdviceAndTheFallbackFlag) {
  TempTree game;
  // An empty log can be opened, so it counts as a log without hits and not as a failure.
  const std::string log = game.Write("elsewhere.log", "");
  const CliRun run = RunCli({"diagnose", "--log", log, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // json::array() is spelt out because a plain {} would not become an empty array, and the
  // comparison would fail.
  const nlohmann::json expected = {
      {"log", log}, {"advice", nlohmann::json::array()}, {"fallback", true}};
  EXPECT_EQ(nlohmann::json::parse(run.out), expected);
}

TEST(DiagnoseCli, ALogThatCannotBeOpenedGivesTheWrongDirectoryTextAndStatus2) {
  TempTree game;
  // The folder exists but holds no log, so the first two calls meet a missing file. The third
  // names the folder itself as the log: on Linux a folder can be opened for reading and only the
  // read fails, so it needs a case of its own.
  game.MakeDir("Tavrin_Data");
  const std::vector<std::vector<std::string>> calls = {
      {"diagnose", game.root()},
      {"diagnose", "--json", game.root()},
      {"diagnose", "--log", game.Path("Tavrin_Data")},
  };
  for (const std::vector<std::string>& args : calls) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "") << args.back();
    // The message names the path as it was given, so for a game folder it shows that folder and
    // not the log inside it.
    EXPECT_EQ(SplitLines(run.err).at(0),
              "tavrin-doctor-cli: " + args.back() + ": " + U8(texts::kWrongDirectory))
        << args.back();
  }
}

TEST(DiagnoseCli, WantsExactlyOneOfGameDirAndLog) {
  TempTree game;
  const std::string log = game.Write(kLogInGame, "Intel\n");
  const std::vector<std::vector<std::string>> calls = {{"diagnose"},
                                                       {"diagnose", game.root(), "--log", log}};
  for (const std::vector<std::string>& args : calls) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_EQ(run.out, "") << args.size();
  }
}

TEST(DiagnoseCli, TheSampleInstallationNeedsGraphicsAndVideoAdvice) {
  const CliRun run = RunCli({"diagnose", "--json", TAVRIN_EXAMPLES_DIR "/sample-install"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  std::vector<std::pair<std::string, int>> advice;
  for (const nlohmann::json& item : report.at("advice")) {
    advice.emplace_back(item.at("rule"), item.at("line"));
  }
  EXPECT_EQ(advice, (std::vector<std::pair<std::string, int>>{{"graphics", 5}, {"video", 9}}));
  EXPECT_EQ(report.at("fallback"), false);
}

}  // namespace
