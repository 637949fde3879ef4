// The support bundle's reports gathered once for report and the assistant, and the bundle placed
// without being asked: the reports in their order with the logs that are there, the closest
// release only when called for, a stop that leaves an incomplete gathering marked, the first
// folder that is there, and names already taken (by files, folders, other runs) passed over,
// never replaced.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bundle/bundle_placement.h"
#include "bundle/support_report.h"
#include "platform/path_text.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"
#include "support/zip_reading.h"
#include "verify/catalogue_search.h"

namespace {

// Each report as its name, so that the test sees which the core asked for.
class NamedDocuments : public bundle::ReportDocuments {
 public:
  std::string Verification(const verify::Verification& verification) const override {
    return verification.ok() ? "verification: ok\n" : "verification: problems\n";
  }
  std::string Identification(const verify::Identification&) const override {
    return "identification\n";
  }
  std::string SystemCheck(const std::vector<diagnose::CheckResult>& results) const override {
    return "checks " + std::to_string(results.size()) + "\n";
  }
  std::string LogAnalysis(const diagnose::AnalysedGameLog& analysed) const override {
    return platform::ToDisplay(analysed.log.path) + "\n";
  }
};

// Stops the verification after its first file.
class StopAtOnce : public bundle::ReportObserver {
 public:
  bool KeepChecking() override { return false; }
  std::vector<bundle::ReportStep> steps;
  void OnStep(bundle::ReportStep step) override { steps.push_back(step); }
};

bundle::ReportSources Sources(const TempTree& tree) {
  bundle::ReportSources sources;
  sources.game = tree.Path("game");
  sources.versions = verify::StandardVersionTable();
  sources.catalogues = verify::SearchCatalogues(tree.root(), sources.versions);
  return sources;
}

std::vector<std::string> Names(const bundle::GatheredReport& report) {
  std::vector<std::string> names;
  for (const bundle::BundleDocument& document : report.documents) names.push_back(document.name);
  for (const bundle::BundleLog& log : report.logs) names.push_back(log.name);
  return names;
}

TEST(SupportReport, ReportsInOrderWithTheLogsThereAndTheClosestReleaseWhenInDoubt) {
  struct Case {
    const char* name;
    void (*make)(const TempTree&);
    std::vector<std::string> expected;
    bool marker = true;  // the case made one
  };
  const Case cases[] = {
      {"sound, with its marker, no log",
       [](const TempTree& t) {
         CopySampleInstallation(t);
         t.Write("game/Launcher.tav", "1.0.3");
         t.Remove("game/Tavrin_Data/output_log.txt");
       },
       {"verification.json", "check.json", "analysis.json"}},
      {"broken, its log there",
       [](const TempTree& t) {
         CopyBrokenSampleInstallation(t);
         t.Write("game/Launcher.tav", "1.0.3");
         t.Write("game/Tavrin_Data/output_log.txt", "Crash!!!\n");
       },
       {"verification.json", "identification.json", "check.json", "analysis.json",
        "logs/output_log.txt"}},
      {"sound, no marker",
       [](const TempTree& t) { CopySampleInstallation(t); },
       {"verification.json", "identification.json", "check.json", "analysis.json",
        "logs/output_log.txt"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    c.make(tree);
    const bundle::GatheredReport report =
        bundle::GatherReport(Sources(tree), NamedDocuments(), nullptr);
    EXPECT_FALSE(report.stopped);
    EXPECT_EQ(Names(report), c.expected);
    EXPECT_EQ(tree.Exists("game/Launcher.tav"), c.marker) << "the marker is never written";
  }
}

TEST(SupportReport, StopWhileReadingGathersNothingMore) {
  TempTree tree;
  CopySampleInstallation(tree);
  StopAtOnce observer;
  const bundle::GatheredReport report =
      bundle::GatherReport(Sources(tree), NamedDocuments(), &observer);
  EXPECT_TRUE(report.stopped);
  EXPECT_TRUE(report.documents.empty());
  EXPECT_EQ(observer.steps, std::vector<bundle::ReportStep>{bundle::ReportStep::kVerifying});
}

TEST(BundlePlacement, FirstFolderIsTheFirstThatIsAFolder) {
  TempTree tree;
  tree.Write("file", "x");
  tree.MakeDir("downloads");
  tree.MakeDir("home");
  const platform::NativePath none = tree.Path("none");
  EXPECT_EQ(
      bundle::FirstFolder({none, tree.Path("file"), {}, tree.Path("downloads"), tree.Path("home")}),
      platform::NativePath(tree.Path("downloads")));
  EXPECT_TRUE(bundle::FirstFolder({none, tree.Path("file")}).empty());
}

TEST(BundlePlacement, NamesTakenArePassedOverAndLeftAlone) {
  TempTree tree;
  tree.MakeDir("Desktop");
  bundle::BundleRequest request;
  request.time = 1798675200;  // 2026-12-31T00:00:00Z
  request.documents.push_back({"check.json", "{}\n"});
  const std::string first = platform::ToDisplay(bundle::BundleFileName(request.time, 1));
  EXPECT_EQ(first, "tavrin-doctor-report-20261231-000000Z.zip");
  tree.Write("Desktop/" + first, "mine");
  tree.MakeDir("Desktop/" + platform::ToDisplay(bundle::BundleFileName(request.time, 2)));

  const bundle::PlacedBundle placed = bundle::WriteBundleInto(request, tree.Path("Desktop"));
  ASSERT_EQ(placed.result.status, bundle::BundleStatus::kWritten) << placed.result.error.code();
  const std::string third = "tavrin-doctor-report-20261231-000000Z-3.zip";
  EXPECT_EQ(platform::ToDisplay(placed.path), platform::ToDisplay(tree.Path("Desktop/" + third)));
  EXPECT_EQ(tree.Read("Desktop/" + first), "mine");
  EXPECT_EQ(EntryOf(ReadZip(tree.Path("Desktop/" + third)), "check.json"), "{}\n");
}

TEST(BundlePlacement, EveryNameTakenOrNoFolderIsAFailureNamingWhere) {
  TempTree tree;
  bundle::BundleRequest request;
  request.time = 1798675200;
  for (int attempt = 1; attempt <= bundle::kMostBundleNames; ++attempt) {
    tree.Write("full/" + platform::ToDisplay(bundle::BundleFileName(request.time, attempt)), "x");
  }
  const bundle::PlacedBundle full = bundle::WriteBundleInto(request, tree.Path("full"));
  EXPECT_EQ(full.result.status, bundle::BundleStatus::kWriteFailed);
  EXPECT_EQ(full.result.error.code(), EEXIST);
  EXPECT_EQ(tree.Names("full").size(), static_cast<std::size_t>(bundle::kMostBundleNames));

  const bundle::PlacedBundle missing = bundle::WriteBundleInto(request, tree.Path("missing"));
  EXPECT_EQ(missing.result.status, bundle::BundleStatus::kWriteFailed);
  EXPECT_EQ(missing.result.error.code(), ENOENT);
  EXPECT_EQ(platform::ToDisplay(missing.result.error.path()),
            platform::ToDisplay(tree.Path("missing")));
}

}  // namespace
