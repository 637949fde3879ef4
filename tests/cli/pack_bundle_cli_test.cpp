// pack --for BUNDLE.zip end to end: the support bundle a player's report wrote gives the broken
// files, the pack made from it heals the game; forged bundles are refused, each with its reason,
// and no pack is written for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::vector<std::string> kPackForBundle = {"pack",       "--from", "good",   "--for",
                                                 "bundle.zip", "-o",     "fix.zip"};

// A report's object naming the release and the given missing keys.
std::string ReportNaming(const std::string& missing) {
  return R"({"release": "1.0.3", "missing": [)" + missing +
         R"(], "differing": [], "unreadable": []})";
}

TEST(PackBundleCli, ABundleInAPackOutTheGameRepaired) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  const CliRun report = RunInTree(tree, {"report", "game", "-o", "bundle.zip"});
  ASSERT_EQ(report.status, 0) << report.out << report.err;
  const CliRun pack = RunInTree(tree, kPackForBundle);
  EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
  EXPECT_EQ(PrintedLines(pack.out),
            (std::vector<std::string>{"已打包 /Tavrin_Data/level0", "已打包 /UnityPlayer.dll"}));

  const CliRun repair = RunInTree(tree, {"repair", "game", "--from", "fix.zip"});
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_TRUE(Has(repair.out, "版本正确!")) << repair.out;
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), tree.Read("good/UnityPlayer.dll"));
  EXPECT_EQ(tree.Read("game/Tavrin_Data/level0"), tree.Read("good/Tavrin_Data/level0"));
  EXPECT_EQ(RunInTree(tree, {"verify", "game"}).status, 0);
}

TEST(PackBundleCli, AForgedBundleIsRefusedWithItsReason) {
  struct Case {
    const char* name;
    std::string bundle;
    int status;
    const char* said;  // on standard output or error
  };
  const std::string manifest = R"({"tool_version": "x"})";
  const std::string whole = ZipOf({{"verification.json", {ReportNaming(R"("/UnityPlayer.dll")")}},
                                   {"manifest.json", {manifest}}});
  const Case cases[] = {
      {"no verification.json", ZipOf({{"manifest.json", {manifest}}}), 2,
       "tavrin-doctor-cli: bundle.zip: a zip archive without verification.json"},
      {"verification.json twice",
       ZipOf({{"verification.json", {ReportNaming("")}},
              {"verification.json", {ReportNaming(R"("/UnityPlayer.dll")")}}}),
       2, "bundle.zip: holds verification.json more than once"},
      // 64 MiB and a byte of white space before the object: deflated to a few hundred KiB.
      {"an oversized verification.json",
       ZipOf({{"verification.json", {" ", (std::uint64_t{64} << 20) + 1}}}), 2,
       "bundle.zip: its verification.json is larger than 64 MiB"},
      {"verification.json no report", ZipOf({{"verification.json", {R"({"hello": 1})"}}}), 2,
       "bundle.zip: its verification.json: not a report of"},
      {"a cut bundle", whole.substr(0, whole.size() / 2), 2,
       "bundle.zip: not a readable zip archive"},
      {"paths that climb out",
       ZipOf({{"verification.json",
               {ReportNaming(R"("/../outside.dll", "/Tavrin_Data/../../evil.dll")")}}}),
       1, "无法打包 /../outside.dll: not a file of release 1.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    CopyBrokenSampleInstallation(tree);
    tree.Write("bundle.zip", c.bundle);
    const CliRun run = RunInTree(tree, kPackForBundle);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(Has(run.out + run.err, c.said)) << run.out << run.err;
    EXPECT_FALSE(tree.Exists("fix.zip"));
    EXPECT_FALSE(tree.Exists("outside.dll"));
  }
}

// A bundle's directory is at its end: on standard input it is named as a bundle, not misread.
TEST(PackBundleCli, ABundleOnStandardInputIsToldToBeNamed) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  ASSERT_EQ(RunInTree(tree, {"report", "game", "-o", "bundle.zip"}).status, 0);
  const CliRun run = RunInTree(tree, {"pack", "--from", "good", "--for", "-", "-o", "fix.zip"},
                               tree.Read("bundle.zip"));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err,
                  "tavrin-doctor-cli: -: a zip archive is read from a file, not from "
                  "standard input or a pipe"))
      << run.err;
  EXPECT_FALSE(tree.Exists("fix.zip"));
}

}  // namespace
