// What the command line prints, compared with the design's texts written out as literals
// (support/design_texts.h), wherever it uses one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/design_texts.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Compares what verify, diagnose and export print with the literals in support/design_texts.h. The
// fixture copies the sample installation into a fresh tree and runs commands from its root, so a
// relative name such as game appears in messages as typed. Lines cuts captured output into lines
// for comparison and drops text after the last line break: "a\nb" gives only "a". The verify test
// changes one tree step by step, so its steps depend on their order.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// start/ holds the catalogue "1.0.3", start/game a copy of the sample installation.
class DesignTextsCli : public testing::Test {
 protected:
  void SetUp() override { CopySampleInstallation(tree); }
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tree.root()); }
  TempTree tree;
};

TEST_F(DesignTextsCli, VerifyReportsAndFailures) {
  // This has to run first, while the copy is still untouched. The verdict is the last line of the
  // output.
  EXPECT_EQ(Lines(Run({"verify", "game"}).out).back(), design::kVersionCorrect);

  tree.Write("game/UnityPlayer.dll", "changed");
  fs::remove(tree.Path("game/Tavrin.exe"));
  const std::vector<std::string> lines = Lines(Run({"verify", "game"}).out);
  // An ASSERT, because lines[0] and lines[1] would be read out of range if fewer lines came.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], design::kMissingWord + " /Tavrin.exe");
  // rfind with position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the line open.
  EXPECT_EQ(lines[1].rfind(design::kDifferingWord + " /UnityPlayer.dll ", 0), 0u) << lines[1];

  struct Case {
    const char* marker;  // written into Launcher.tav; nullptr: none, and no main assembly
    std::string error;
  };
  const Case cases[] = {{nullptr, design::kWrongDirectory}, {"1.0.9", design::kNeedNewerTool}};
  for (const Case& c : cases) {
    // Both the marker and the assembly folder go in each round, so the marker written next, or its
    // absence, decides the error.
    fs::remove(tree.Path("game/Launcher.tav"));
    fs::remove_all(tree.Path("game/Tavrin_Data/Managed"));
    if (c.marker != nullptr) tree.Write("game/Launcher.tav", c.marker);
    EXPECT_EQ(Lines(Run({"verify", "game"}).err).at(0), "tavrin-doctor-cli: game: " + c.error);
    EXPECT_EQ(nlohmann::json::parse(Run({"verify", "--json", "game"}).out)["error"], c.error);
  }
  // The marker "1.0.9" from the last case has to go, so that the release can be judged only by the
  // assembly written next.
  fs::remove(tree.Path("game/Launcher.tav"));
  tree.Write("game/Tavrin_Data/Managed/Assembly-CSharp.dll", "another build");
  EXPECT_EQ(Run({"verify", "game"}).err,
            "tavrin-doctor-cli: game: " + design::kDataAbnormal + "\n");
}

TEST_F(DesignTextsCli, DiagnoseAdviceFallbackAndWrongDirectory) {
  const std::string log = tree.Write("every.log", design::kLogWithEveryMarker);
  EXPECT_EQ(Lines(Run({"diagnose", "--log", log}).out),
            (std::vector<std::string>{design::kAdviceXp, design::kAdvice32Bit, design::kAdvicePatch,
                                      design::kAdviceGraphics, design::kAdviceVideo}));
  const std::string quiet = tree.Write("quiet.log", "nothing to see\n");
  EXPECT_EQ(Lines(Run({"diagnose", "--log", quiet}).out),
            std::vector<std::string>{design::kAdviceFallback});
  EXPECT_EQ(Lines(Run({"diagnose", "--log", tree.Path("absent.log")}).err).at(0),
            "tavrin-doctor-cli: " + tree.Path("absent.log") + ": " + design::kWrongDirectory);
}

TEST_F(DesignTextsCli, ExportThatCannotCreateItsFile) {
  const CliRun run = Run({"export", "game", "-o", "no-such-directory/checkfile.dat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(design::kCatalogueNotCreated), std::string::npos) << run.err;
}

}  // namespace
