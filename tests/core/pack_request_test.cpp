// A player's report turned into the pack to write: a report or a bundle holding one makes the
// request for its release and broken keys, from the good installation into the output, with the
// catalogues' folder named; a report that cannot be used makes none and says why.
#include "repair/pack_request.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/archive_forge.h"
#include "support/temp_tree.h"

namespace {

using repair::ReportStatus;

const std::string kReport =
    R"({"release": "1.0.2", "missing": ["/Tavrin_Data/level0"],
        "differing": [{"path": "/UnityPlayer.dll", "expected": "a2912082", "actual": "7431708f"}],
        "unreadable": [{"path": "/Tavrin.exe", "reason": "Permission denied"}]})";

struct PlanCase {
  const char* name;
  const char* report;  // the file named, inside the tree
  ReportStatus status;
  bool in_bundle;
  int error;  // the reading's cause, 0 when none
};

TEST(PackPlan, AReportThatReadsMakesTheRequestAndOneThatDoesNotMakesNone) {
  TempTree tree;
  tree.Write("report.json", kReport);
  tree.Write("bundle.zip", ZipOf({{"manifest.json", {"{}"}}, {"verification.json", {kReport}}}));
  tree.Write("other.json", R"({"checks": []})");
  tree.Write("empty.zip", ZipOf({{"manifest.json", {"{}"}}}));
  const PlanCase cases[] = {
      {"a report", "report.json", ReportStatus::kRead, false, 0},
      {"a support bundle's report", "bundle.zip", ReportStatus::kRead, true, 0},
      {"another command's JSON", "other.json", ReportStatus::kNotAReport, false, 0},
      {"a bundle without a report", "empty.zip", ReportStatus::kNoBundleReport, true, 0},
      {"no such file", "missing.json", ReportStatus::kUnreadable, false, ENOENT},
  };
  const std::vector<std::u16string> broken = {u"/Tavrin_Data/level0", u"/UnityPlayer.dll",
                                              u"/Tavrin.exe"};
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const repair::PackPlan plan = repair::PlanPack(
        {tree.Path("good"), tree.Path(c.report), tree.Path("catalogues"), tree.Path("fix.zip")});
    EXPECT_EQ(plan.report.status, c.status);
    EXPECT_EQ(plan.report.in_bundle, c.in_bundle);
    EXPECT_EQ(plan.report.error.code(), c.error);
    const bool read = c.status == ReportStatus::kRead;
    EXPECT_EQ(plan.request.good_game, read ? tree.Path("good") : TestPath());
    EXPECT_EQ(plan.request.catalogue_folder, read ? tree.Path("catalogues") : TestPath());
    EXPECT_EQ(plan.request.output, read ? tree.Path("fix.zip") : TestPath());
    EXPECT_EQ(plan.request.release, read ? "1.0.2" : "");
    EXPECT_EQ(plan.request.keys, read ? broken : std::vector<std::u16string>());
  }
}

// Without a folder named, the catalogues are searched for as every command searches: the
// current folder first.
TEST(PackPlan, WithoutAFolderNamedTheCataloguesAreSearchedFor) {
  TempTree tree;
  tree.Write("report.json", kReport);
  const repair::PackPlan plan =
      repair::PlanPack({tree.Path("good"), tree.Path("report.json"), TestPath(), tree.Path("o")});
  ASSERT_EQ(plan.report.status, ReportStatus::kRead);
  EXPECT_FALSE(plan.request.catalogue_folder.empty());
}

}  // namespace
