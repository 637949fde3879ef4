// The analysis over the corpus of real player logs of other Unity games: for each log the facts
// it shows, the findings it must raise (id, first line, count) and the findings it must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/analysis.h"
#include "diagnose/log_scanner.h"
#include "platform/path_text.h"

namespace {

using diagnose::GpuVendor;

// One finding cut down to what the corpus pins: the rule's id, the line it was first raised on and
// how often it was raised.
struct Expected {
  std::string id;
  std::uint64_t line;
  std::uint64_t count;
  // EXPECT_EQ on whole vectors and std::find both rely on this comparison, so a field left out of
  // it would go unchecked in the tests below.
  bool operator==(const Expected& other) const {
    return id == other.id && line == other.line && count == other.count;
  }
};

// GoogleTest finds this operator through the namespace of Expected and prints a finding as, for
// example, out-of-memory@32x2 when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << e.id << "@" << e.line << "x" << e.count;
}

// The rows of Corpus() fill these fields by position, so a field added or moved here means
// changing each row. An empty optional is an expectation too: the analysis must then report no
// value, not just any value.
struct CorpusLog {
  const char* file;
  std::optional<std::string> gpu;
  std::optional<GpuVendor> vendor;
  // Left empty where the log names no adapter, and also where the vendor is kOther, as with a
  // software renderer: such an adapter is expected to be judged neither integrated nor discrete.
  std::optional<bool> integrated;
  std::optional<std::string> os;
  std::optional<std::string> engine;
  std::optional<int> bits;
  // The line of the crash is a fact apart from the "crash" finding. A log can have this set and
  // still be expected to raise no such finding, because another one explains the crash.
  std::optional<std::uint64_t> crash_line;
  std::vector<Expected> findings;   // exactly these, in this order
  std::vector<std::string> absent;  // named for the reader: what a naive reading got wrong
};

const std::vector<CorpusLog>& Corpus() {
  static const std::vector<CorpusLog> corpus = {
      {"rimworld-rtx4090-oom-crash.log",
       "NVIDIA GeForce RTX 4090",
       GpuVendor::kNvidia,
       false,
       "10.0.0",
       "2019.4.30f1",
       64,
       63,
       {{"out-of-memory", 32, 2}},
       {"crash", "integrated-gpu"}},
      {"rimworld-rx570-oom-crash.log",
       "Radeon RX 570 Series",
       GpuVendor::kAmd,
       false,
       "10.0.0",
       "2019.4.30f1",
       64,
       63,
       {{"out-of-memory", 32, 2}},
       {"crash", "integrated-gpu"}},
      {"rimworld-uhd630-oom-crash.log",
       "Intel(R) UHD Graphics 630",
       GpuVendor::kIntel,
       true,
       "10.0.0",
       "2019.4.30f1",
       64,
       63,
       {{"integrated-gpu", 8, 1}, {"out-of-memory", 32, 2}},
       {"crash"}},
      {"rimworld-uhd630-oom-crash.utf16le.log",
       "Intel(R) UHD Graphics 630",
       GpuVendor::kIntel,
       true,
       "10.0.0",
       "2019.4.30f1",
       64,
       63,
       {{"integrated-gpu", 8, 1}, {"out-of-memory", 32, 2}},
       {"crash"}},
      {"rimworld-irisplus-oom-crash.log",
       "Intel(R) Iris(R) Plus Graphics",
       GpuVendor::kIntel,
       true,
       "10.0.0",
       "2019.4.30f1",
       64,
       74,
       {{"integrated-gpu", 8, 1}, {"out-of-memory", 32, 6}},
       {"crash"}},
      {"rimworld-rtx3060laptop-d3d-oom-crash.log",
       "NVIDIA GeForce RTX 3060 Laptop GPU",
       GpuVendor::kNvidia,
       false,
       "10.0.0",
       "2019.4.30f1",
       64,
       37,
       {{"out-of-memory", 29, 1}},
       {"crash", "device-removed"}},
      {"rimworld-gtx1080ti-native-crash.log",
       "NVIDIA GeForce GTX 1080 Ti",
       GpuVendor::kNvidia,
       false,
       "10.0.0",
       "2019.2.17f1",
       64,
       44,
       {{"crash", 44, 1}},
       {"video", "missing-plugin"}},
      {"pathfinder-rx7900xtx-intelligence-mods.log",
       "AMD Radeon RX 7900 XTX",
       GpuVendor::kAmd,
       false,
       std::nullopt,
       "2020.3.48f1",
       std::nullopt,
       std::nullopt,
       {{"missing-script", 57, 3}},
       {"integrated-gpu"}},
      {"rimworld-gtx1060-intelligence-mods.log",
       "NVIDIA GeForce GTX 1060 3GB",
       GpuVendor::kNvidia,
       false,
       std::nullopt,
       "2019.4.26f1",
       std::nullopt,
       std::nullopt,
       {},
       {"integrated-gpu"}},
      {"gallipoli-rtx4070-missing-scripts-crash.log",
       "NVIDIA GeForce RTX 4070",
       GpuVendor::kNvidia,
       false,
       "Windows 10  (10.0.19045) 64bit",
       "6000.3.2f1",
       64,
       65,
       {{"missing-script", 53, 12}, {"crash", 65, 1}},
       {"integrated-gpu"}},
      {"gallipoli-rtx4070-missing-scripts-crash.utf16be.log",
       "NVIDIA GeForce RTX 4070",
       GpuVendor::kNvidia,
       false,
       "Windows 10  (10.0.19045) 64bit",
       "6000.3.2f1",
       64,
       65,
       {{"missing-script", 53, 12}, {"crash", 65, 1}},
       {"integrated-gpu"}},
      {"cities-skylines-gtx750ti-crash.log",
       "NVIDIA GeForce GTX 750 Ti",
       GpuVendor::kNvidia,
       false,
       "Windows 10  (10.0.0) 64bit",
       "5.6.6f2",
       64,
       68,
       {{"crash", 68, 1}},
       {"integrated-gpu"}},
      {"rimworld-rtx3050laptop-exception-storm.log",
       "NVIDIA GeForce RTX 3050 Laptop GPU",
       GpuVendor::kNvidia,
       false,
       std::nullopt,
       "2019.4.30f1",
       std::nullopt,
       std::nullopt,
       {{"exception-storm", 29, 112}},
       {"crash"}},
      {"ksp-gdi-generic-crash.log",
       "GDI Generic",
       GpuVendor::kOther,
       std::nullopt,
       "6.1.7601 (Service Pack 1)",
       "4.5.2f1",
       64,
       17,
       {{"crash", 17, 1}},
       {"integrated-gpu", "device-removed"}},
      {"animalai-linux-mesa-sandybridge.log",
       "Mesa DRI Intel(R) Sandybridge Desktop",
       GpuVendor::kIntel,
       true,
       std::nullopt,
       "2018.3.13f1",
       std::nullopt,
       std::nullopt,
       {{"integrated-gpu", 4, 1}},
       {}},
      {"ai2thor-linux-llvmpipe.log",
       "llvmpipe (LLVM 10.0.0, 256 bits)",
       GpuVendor::kOther,
       std::nullopt,
       std::nullopt,
       "2020.3.25f1",
       std::nullopt,
       std::nullopt,
       {},
       {"integrated-gpu"}},
      {"eco-hd630-device-removed.log",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {{"device-removed", 1, 4}},
       {}},
      {"oit-unity-swapchain-device-removed.log",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {{"device-removed", 1, 1}},
       {}},
      {"dicom-viewer-out-of-memory.log",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {{"out-of-memory", 6, 2}},
       {}},
      {"megacity-plugins-failed.log",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "2021.3.16f1",
       std::nullopt,
       std::nullopt,
       {{"missing-plugin", 3, 2}},
       {}},
      {"sevendays-rx570-startup.log",
       "Radeon RX 570 Series",
       GpuVendor::kAmd,
       false,
       std::nullopt,
       "2019.2.17f1",
       std::nullopt,
       std::nullopt,
       {},
       {"integrated-gpu"}},
      {"oni-gtx960-startup.log",
       "NVIDIA GeForce GTX 960",
       GpuVendor::kNvidia,
       false,
       std::nullopt,
       "2018.4.14f1",
       std::nullopt,
       std::nullopt,
       {},
       {"integrated-gpu"}},
      {"unturned-linux-null-device-signal-crash.log",
       "Null Device",
       GpuVendor::kOther,
       std::nullopt,
       std::nullopt,
       "2019.4.17f1",
       std::nullopt,
       27,
       {{"crash", 27, 1}},
       {"integrated-gpu", "missing-plugin"}},
      {"steamworks-unity5-plugin-error-wrapped.log",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {{"missing-plugin", 2, 1}},
       {"plugin-failed-game-ran"}},
      {"subnautica-radeon-fallback-handler.log",
       "AMD Radeon(TM) Graphics",
       GpuVendor::kAmd,
       true,
       std::nullopt,
       "2019.2.17f1",
       std::nullopt,
       std::nullopt,
       {{"integrated-gpu", 7, 1}},
       {"missing-plugin", "plugin-failed-game-ran"}},
  };
  return corpus;
}

// The corpus directory is a string literal set by the build and is joined to the slash at compile
// time. The log is read from its file, so opening and decoding are tested along with the rules.
diagnose::AnalysisResult AnalyseCorpusLog(const std::string& file) {
  return diagnose::AnalyseLog(platform::FromUtf8(std::string(TAVRIN_LOG_CORPUS_DIR "/") + file));
}

// The order of the findings is kept, so comparing the result with a row also checks the order in
// which the analysis lists them.
std::vector<Expected> Found(const diagnose::Analysis& analysis) {
  std::vector<Expected> found;
  for (const diagnose::FindingReport& f : analysis.findings) {
    found.push_back({f.rule->id, f.line, f.count});
  }
  return found;
}

TEST(LogCorpus, EachLogGivesItsFactsAndFindings) {
  for (const CorpusLog& log : Corpus()) {
    const diagnose::AnalysisResult result = AnalyseCorpusLog(log.file);
    // A log that cannot be opened ends the whole test here, since each later check would only
    // repeat that failure. The checks below go on after a failure and name the log.
    ASSERT_TRUE(result.opened) << log.file;
    EXPECT_FALSE(result.read_error) << log.file;
    const diagnose::Analysis& a = result.analysis;
    // Both sides are optionals, so a value found where the row has none fails just as a missing
    // one does.
    EXPECT_EQ(a.system.gpu, log.gpu) << log.file;
    EXPECT_EQ(a.system.gpu_vendor, log.vendor) << log.file;
    EXPECT_EQ(a.system.integrated_gpu, log.integrated) << log.file;
    EXPECT_EQ(a.system.os, log.os) << log.file;
    EXPECT_EQ(a.system.engine, log.engine) << log.file;
    EXPECT_EQ(a.system.bits, log.bits) << log.file;
    EXPECT_EQ(a.crash_line, log.crash_line) << log.file;
    EXPECT_EQ(Found(a), log.findings) << log.file;
    // The exact comparison above already rules these out for a row that does not contradict
    // itself. This loop adds a failure that names the id a naive reading would have raised.
    for (const std::string& id : log.absent) {
      for (const Expected& found : Found(a)) EXPECT_NE(found.id, id) << log.file;
    }
  }
}

// A log re-encoded as UTF-16 reads exactly like the original, line for line.
TEST(LogCorpus, Utf16CopiesReadLikeTheirOriginals) {
  // Little-endian and big-endian are each covered by one copy.
  const std::pair<const char*, const char*> copies[] = {
      {"rimworld-uhd630-oom-crash.log", "rimworld-uhd630-oom-crash.utf16le.log"},
      {"gallipoli-rtx4070-missing-scripts-crash.log",
       "gallipoli-rtx4070-missing-scripts-crash.utf16be.log"},
  };
  for (const auto& [original, copy] : copies) {
    const diagnose::Analysis a = AnalyseCorpusLog(original).analysis;
    const diagnose::Analysis b = AnalyseCorpusLog(copy).analysis;
    // Equal line totals show that the decoder neither lost nor added a line break. The findings
    // then have to agree in id, first line and count.
    EXPECT_EQ(a.lines, b.lines) << copy;
    EXPECT_EQ(Found(a), Found(b)) << copy;
    // The encodings must differ, or the pair would be comparing two files of the same kind and
    // prove nothing about decoding.
    EXPECT_NE(a.encoding, b.encoding) << copy;
  }
}

// Binary mode keeps the line ends and other bytes as they are in the file. A file that cannot be
// opened gives an empty string, which the caller notices when it looks for the size.
std::string ReadCorpusLog(const std::string& file) {
  std::ifstream in(std::string(TAVRIN_LOG_CORPUS_DIR "/") + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The engine's out-of-memory message goes on over the next line with the size it asked for. In
// real logs, with the size as the player's game asked it and with a size that wrapped around
// below zero instead: only the second is the program's fault rather than a shortage.
TEST(LogCorpus, TheSizeOnTheLineAfterTheOutOfMemoryMessageDecides) {
  struct SizeCase {
    const char* file;
    const char* asked;  // as the log has it
    // The line of the message itself. The size stands on the line after it, so the finding for a
    // wrapped size is expected at this number plus one.
    std::uint64_t message_line;
    std::uint64_t count;
  };
  const SizeCase logs[] = {
      {"rimworld-rx570-oom-crash.log", "715827884B", 32, 2},
      {"rimworld-rtx4090-oom-crash.log", "134217732B", 32, 2},
  };
  for (const SizeCase& c : logs) {
    std::string log = ReadCorpusLog(c.file);
    // Without the size in the log the replacement below would do nothing, and the second half of
    // the test would look at an unchanged log.
    ASSERT_NE(log.find(c.asked), std::string::npos) << c.file;
    const std::vector<Expected> as_asked = Found(diagnose::AnalyseBuffer(log));
    // Only this one finding is looked for, so other findings in the log do not matter here.
    EXPECT_NE(std::find(as_asked.begin(), as_asked.end(),
                        Expected{"out-of-memory", c.message_line, c.count}),
              as_asked.end())
        << c.file;
    // Each occurrence is replaced, so that both messages in a log change. Searching again from the
    // same place still ends, because the new text does not contain the old size.
    for (std::size_t at = log.find(c.asked); at != std::string::npos; at = log.find(c.asked, at)) {
      // This is 2^64 - 1, what -1 becomes as an unsigned 64-bit size. The text grows from 10 or 11
      // characters to 21, but no line break is touched, so the line numbers still hold.
      log.replace(at, std::strlen(c.asked), "18446744073709551615B");
    }
    const std::vector<Expected> wrapped = Found(diagnose::AnalyseBuffer(log));
    EXPECT_NE(std::find(wrapped.begin(), wrapped.end(),
                        Expected{"impossible-allocation", c.message_line + 1, c.count}),
              wrapped.end())
        << c.file;
    // The wrapped size has to replace the shortage finding, not stand beside it.
    for (const Expected& found : wrapped) EXPECT_NE(found.id, "out-of-memory") << c.file;
  }
}

// The logs where the classic "Intel anywhere" rule advises a switch to the discrete card although
// the game rendered on one: an Intel CPU line, mod names. The analysis judges the GPU instead.
TEST(LogCorpus, NoIntegratedGpuWhereTheClassicRuleSawIntel) {
  // The number is how many hits the line-by-line rule gives for the log, the false alarms that the
  // analysis must not follow.
  const std::pair<const char*, int> logs[] = {
      {"pathfinder-rx7900xtx-intelligence-mods.log", 14},
      {"rimworld-gtx1060-intelligence-mods.log", 5},
      {"gallipoli-rtx4070-missing-scripts-crash.log", 1},
      {"cities-skylines-gtx750ti-crash.log", 1},
  };
  for (const auto& [file, classic_hits] : logs) {
    int graphics = 0;
    // ScanLog runs the plain marker rules without the judgement of the analysis, which makes it
    // the classic rule for this comparison.
    diagnose::ScanLog(platform::FromUtf8(std::string(TAVRIN_LOG_CORPUS_DIR "/") + file),
                      [&](const diagnose::Hit& hit) {
                        // The comparison adds 1 for a hit of the graphics rule and 0 for one of
                        // another rule.
                        graphics += hit.rule->finding == diagnose::Finding::kIntegratedGpu;
                      });
    // The exact count shows that the misleading lines are really there; with none of them the
    // check below would prove little.
    EXPECT_EQ(graphics, classic_hits) << file;
    // An optional compared with false is equal only when it holds false. An analysis that could
    // not judge the adapter would fail here, not pass.
    EXPECT_EQ(AnalyseCorpusLog(file).analysis.system.integrated_gpu, false) << file;
  }
}

}  // namespace
