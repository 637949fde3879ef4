// Totals over many logs: each log counted once per finding, vendor and engine, whatever it held;
// logs that could not be read, or only in part; version order of the engines.
#include "diagnose/log_summary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/temp_tree.h"

namespace {

using diagnose::GpuVendor;
using diagnose::LogSummary;

struct FaultsReset {
  ~FaultsReset() { platform::Faults() = platform::FaultHooks{}; }
};

const std::string kOom = "Could not allocate memory: System out of memory!\n";
const std::string kCrash = "Crash!!!\n";

std::string Gpu(const std::string& renderer) {
  return "Direct3D:\n    Renderer: " + renderer + "\n";
}
std::string Engine(const std::string& version) {
  return "Initialize engine version: " + version + " (0123456789ab)\n";
}

diagnose::AnalysisResult Read(const std::string& log) {
  diagnose::AnalysisResult result;
  result.opened = true;
  result.analysis = diagnose::AnalyseBuffer(log);
  return result;
}

diagnose::AnalysisResult Unopened() {
  diagnose::AnalysisResult result;
  result.error = platform::Error(ENOENT, TAVRIN_NATIVE("gone.log"));
  return result;
}

std::uint64_t Logs(const LogSummary& summary, const char* id) {
  for (const diagnose::AnalysisRule& rule : diagnose::kAnalysisRules) {
    if (std::string(rule.id) == id) return summary.LogsWith(rule);
  }
  ADD_FAILURE() << "no rule " << id;
  return 0;
}

// Every finding's count, by id, for those above 0.
std::map<std::string, std::uint64_t> RaisedFindings(const LogSummary& summary) {
  std::map<std::string, std::uint64_t> raised;
  for (const diagnose::AnalysisRule& rule : diagnose::kAnalysisRules) {
    if (summary.LogsWith(rule) > 0) raised[rule.id] = summary.LogsWith(rule);
  }
  return raised;
}

std::vector<std::pair<std::string, std::uint64_t>> Engines(const LogSummary& summary) {
  return {summary.engines.begin(), summary.engines.end()};
}

TEST(LogSummary, NothingAddedCountsNothing) {
  const LogSummary summary;
  EXPECT_EQ(summary.logs(), 0u);
  EXPECT_EQ(summary.analysed + summary.unreadable + summary.read_in_part + summary.crashes, 0u);
  EXPECT_TRUE(RaisedFindings(summary).empty());
  for (const GpuVendor vendor : diagnose::kGpuVendors) EXPECT_EQ(summary.LogsWith(vendor), 0u);
  EXPECT_EQ(summary.no_gpu + summary.no_engine + summary.integrated_gpus, 0u);
  EXPECT_TRUE(summary.engines.empty());
}

// Small logs, each showing one thing the totals must count once per log.
TEST(LogSummary, CountsLogsNotLines) {
  const std::vector<diagnose::AnalysisResult> logs = {
      // Two crash lines and two out-of-memory lines: one log with a crash, one with the finding.
      Read(Gpu("NVIDIA GeForce RTX 4090") + Engine("2019.4.30f1") + kOom + kOom + kCrash + kCrash),
      Read(Gpu("Intel(R) UHD Graphics 630") + Engine("2019.4.30f1") + kOom + kCrash),
      Read(Gpu("AMD Radeon(TM) Vega 8 Graphics") + Engine("5.6.6f2")),
      Read(Gpu("AMD Radeon RX 570") + Engine("2019.4.9f1") + kCrash),
      Read(Gpu("GDI Generic")),
      Read(""),  // says nothing: no GPU, no engine
      Unopened(),
      Unopened(),
  };
  LogSummary summary;
  for (const diagnose::AnalysisResult& log : logs) summary.Add(log);

  EXPECT_EQ(summary.logs(), 8u);
  EXPECT_EQ(summary.analysed, 6u);
  EXPECT_EQ(summary.unreadable, 2u);
  EXPECT_EQ(summary.read_in_part, 0u);
  EXPECT_EQ(summary.crashes, 3u);
  const std::map<std::string, std::uint64_t> findings = {
      {"out-of-memory", 2}, {"integrated-gpu", 2}, {"crash", 1}};
  EXPECT_EQ(RaisedFindings(summary), findings);
  EXPECT_EQ(summary.LogsWith(GpuVendor::kIntel), 1u);
  EXPECT_EQ(summary.LogsWith(GpuVendor::kNvidia), 1u);
  EXPECT_EQ(summary.LogsWith(GpuVendor::kAmd), 2u);
  EXPECT_EQ(summary.LogsWith(GpuVendor::kOther), 1u);
  EXPECT_EQ(summary.no_gpu, 1u);
  EXPECT_EQ(summary.integrated_gpus, 2u) << "the UHD 630 and the Vega 8 APU";
  const std::vector<std::pair<std::string, std::uint64_t>> engines = {
      {"5.6.6f2", 1}, {"2019.4.9f1", 1}, {"2019.4.30f1", 2}};
  EXPECT_EQ(Engines(summary), engines);
  EXPECT_EQ(summary.no_engine, 2u);
}

// A log whose reading failed part way counts as analysed and read in part, with what was read.
TEST(LogSummary, ALogReadInPartCountsForWhatWasRead) {
  FaultsReset reset;
  int reads = 0;
  platform::Faults().fail_read = [&](platform::ErrorCode* error) {
    if (++reads < 2) return false;
    *error = EIO;
    return true;
  };
  TempTree tree;
  const std::string log = Gpu("NVIDIA GeForce GTX 960") + kOom +
                          std::string(archive::kReadChunkBytes, 'x') + "\n" + kCrash;
  LogSummary summary;
  summary.Add(diagnose::AnalyseLog(platform::FromUtf8(tree.Write("Player.log", log))));
  summary.Add(diagnose::AnalyseLog(platform::FromUtf8(tree.Path("absent.log"))));

  EXPECT_EQ(summary.logs(), 2u);
  EXPECT_EQ(summary.analysed, 1u);
  EXPECT_EQ(summary.read_in_part, 1u);
  EXPECT_EQ(summary.unreadable, 1u);
  EXPECT_EQ(Logs(summary, "out-of-memory"), 1u);
  EXPECT_EQ(summary.crashes, 0u) << "the crash line lay after the failed read";
  EXPECT_EQ(summary.LogsWith(GpuVendor::kNvidia), 1u);
}

TEST(VersionOrder, NumbersCompareAsNumbers) {
  struct Case {
    const char* smaller;
    const char* larger;
  };
  const Case cases[] = {
      {"5.6.6f2", "2018.4.14f1"},      // four digits after one
      {"2019.4.9f1", "2019.4.30f1"},   // 9 before 30
      {"2019.4.30f1", "2019.4.30f2"},  // the patch suffix
      {"2019.4.30f1", "2019.4.30p1"},  // letters byte by byte
      {"2019.4", "2019.4.1f1"},        // a prefix first
      {"2019.4.01f1", "2019.4.1f1"},   // equal as numbers: the text decides, so both stay
      {"2019.4.1f1", "2019.4.2f1"},    // leading zeros do not make a number larger
      {"2019.4.02f1", "2019.4.10f1"}, {"", "1"}, {"6000.0.1f1", "a"},
  };
  const diagnose::VersionOrder before;
  for (const Case& c : cases) {
    EXPECT_TRUE(before(c.smaller, c.larger)) << c.smaller << " < " << c.larger;
    EXPECT_FALSE(before(c.larger, c.smaller)) << c.larger << " < " << c.smaller;
    EXPECT_FALSE(before(c.smaller, c.smaller)) << c.smaller;
  }
}

}  // namespace
