// Logs as they arrive by mail: plain, gzip, inside zip archives, below folders; each read through
// the one log reader to the same analysis as the plain log, and each damaged one reported alone.
#include "diagnose/log_sources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "archive/inflation_budget.h"
#include "diagnose/analysis.h"
#include "diagnose/unity_log_head.h"
#include "platform/path_text.h"
#include "support/archive_forge.h"
#include "support/temp_tree.h"

namespace {

using diagnose::AnalysisResult;
using diagnose::LogSource;

std::string CorpusLog(const std::string& file) {
  return ReadWholeFile(std::string(TAVRIN_LOG_CORPUS_DIR "/") + file);
}

// What the analysis of a log says, in a form that compares and prints.
std::string Summary(const diagnose::Analysis& analysis) {
  std::string text = std::to_string(analysis.lines) + " lines, " + std::to_string(analysis.bytes) +
                     " bytes, gpu " + analysis.system.gpu.value_or("-") + ", engine " +
                     analysis.system.engine.value_or("-") + ", crash " +
                     std::to_string(analysis.crash_line.value_or(0));
  for (const diagnose::FindingReport& finding : analysis.findings) {
    text += ", " + std::string(finding.rule->id) + "@" + std::to_string(finding.line) + "x" +
            std::to_string(finding.count);
  }
  return text;
}

std::vector<std::string> Names(const std::vector<LogSource>& sources) {
  std::vector<std::string> names;
  for (const LogSource& source : sources) names.push_back(diagnose::DisplayName(source));
  return names;
}

std::vector<LogSource> Expand(const TestPath& path) {
  return diagnose::ExpandLogSources({path}, diagnose::Folders::kWalked);
}

const std::string kOomLog = CorpusLog("rimworld-uhd630-oom-crash.log");
const std::string kUtf16Log = CorpusLog("rimworld-uhd630-oom-crash.utf16le.log");
const std::string kGdiLog = CorpusLog("ksp-gdi-generic-crash.log");

// One way a log arrives: the file the mail brings, and the log's name in an archive.
struct Arrival {
  const char* what;
  const std::string* log;
  std::string file_name;
  std::function<std::string(const std::string& log)> pack;
  std::string entry;  // empty: the file is the log
};

const std::vector<Arrival>& Arrivals() {
  static const std::vector<Arrival> arrivals = {
      {"plain", &kOomLog, "Player.log", [](const std::string& log) { return log; }, ""},
      {"gzip", &kOomLog, "Player.log.gz", [](const std::string& log) { return GzipOf(log); }, ""},
      {"gzip of a UTF-16 log", &kUtf16Log, "output_log.txt.gz",
       [](const std::string& log) { return GzipOf(log); }, ""},
      {"gzip known by its first bytes, not its name", &kOomLog, "output_log.txt",
       [](const std::string& log) { return GzipOf(log); }, ""},
      {"gzip of two members, split inside a line", &kOomLog, "Player.log.gz",
       [](const std::string& log) {
         return GzipOf({Repeated{log.substr(0, 1001), 1}, Repeated{log.substr(1001), 1}});
       },
       ""},
      {"gzip with padding after it", &kOomLog, "Player.log.gz",
       [](const std::string& log) { return GzipOf(log) + std::string(512, '\0'); }, ""},
      {"zip: the log in a nested folder, other entries passed over", &kOomLog, "mail.zip",
       [](const std::string& log) {
         return ZipOf({{"readme.txt", {"not a log\n"}},
                       {"logs/", {""}, false},
                       {"logs/2026/Player.log", {log}},
                       {"logs/2026/Player.log.zip", {"PK"}},
                       {"screenshot.png", {"\x89PNG"}}});
       },
       "logs/2026/Player.log"},
      {"zip: stored, not deflated", &kGdiLog, "mail.zip",
       [](const std::string& log) {
         return ZipOf({{"output_log.txt", {log}, false}});
       },
       "output_log.txt"},
      {"zip: a gzip log inside", &kOomLog, "mail.zip",
       [](const std::string& log) {
         return ZipOf({{"crash/PLAYER.LOG.GZ", {GzipOf(log)}}});
       },
       "crash/PLAYER.LOG.GZ"},
      {"zip: a name with backslashes", &kGdiLog, "mail.zip",
       [](const std::string& log) {
         return ZipOf({{"logs\\Player-prev.log", {log}}});
       },
       "logs/Player-prev.log"},
      {"zip: a name that climbs out is only a name", &kGdiLog, "mail.zip",
       [](const std::string& log) {
         return ZipOf({{"../../escaped.log", {log}}});
       },
       "../../escaped.log"},
      {"zip known by its first bytes, not its name", &kGdiLog, "logs.bin",
       [](const std::string& log) {
         return ZipOf({{"Player.log", {log}}});
       },
       "Player.log"},
  };
  return arrivals;
}

TEST(LogSources, EveryWayALogArrivesGivesThePlainLogsAnalysis) {
  for (const Arrival& arrival : Arrivals()) {
    SCOPED_TRACE(arrival.what);
    TempTree mail;
    const TestPath path = mail.Write("in/" + arrival.file_name, arrival.pack(*arrival.log));
    const std::vector<LogSource> sources = Expand(path);
    const std::string expected_name =
        platform::ToDisplay(path) + (arrival.entry.empty() ? "" : ":" + arrival.entry);
    ASSERT_EQ(Names(sources), std::vector<std::string>{expected_name});
    const AnalysisResult result = diagnose::AnalyseSource(sources[0]);
    ASSERT_TRUE(result.opened) << platform::ToDisplay(result.error.path());
    EXPECT_FALSE(result.read_error) << result.error.code();
    EXPECT_EQ(Summary(result.analysis), Summary(diagnose::AnalyseBuffer(*arrival.log)));
    // Nothing was written, whatever the names inside said.
    EXPECT_EQ(mail.Names(), std::vector<std::string>{"in"});
    EXPECT_EQ(mail.Names("in"), std::vector<std::string>{arrival.file_name});
  }
}

// A zip archive's logs in name order, each on its own.
TEST(LogSources, AnArchivesLogsAreSortedByNameAndReadEachAlone) {
  TempTree mail;
  const TestPath path = mail.Write(
      "mail.zip", ZipOf({{"b/output_log.txt", {kGdiLog}}, {"a.log", {kOomLog}}, {"c.txt", {"x"}}}));
  const std::vector<LogSource> sources = Expand(path);
  const std::string archive = platform::ToDisplay(path);
  ASSERT_EQ(Names(sources),
            (std::vector<std::string>{archive + ":a.log", archive + ":b/output_log.txt"}));
  EXPECT_EQ(Summary(diagnose::AnalyseSource(sources[0]).analysis),
            Summary(diagnose::AnalyseBuffer(kOomLog)));
  EXPECT_EQ(Summary(diagnose::AnalyseSource(sources[1]).analysis),
            Summary(diagnose::AnalyseBuffer(kGdiLog)));
}

std::string WithByteFlipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  return bytes;
}

// A damaged log or archive: how far it was read, and why it stopped.
struct Damage {
  const char* what;
  std::string file_name;
  std::function<std::string()> make;
  bool opened;  // false: nothing of the log was read
  platform::ErrorCode cause;
};

TEST(LogSources, EachDamagedLogIsReportedWithItsCause) {
  const std::string gzip = GzipOf(kOomLog);
  const std::string stored_zip = ZipOf({{"Player.log", {kOomLog}, false}});
  const std::string deflated_zip = ZipOf({{"Player.log", {kOomLog}, true}});
  // An entry's CRC-32 stands in its local header and in the directory, which must agree; its
  // data lies between them.
  const std::size_t directory = deflated_zip.find("PK\x01\x02");
  constexpr std::size_t kLocalCrc = 14;
  constexpr std::size_t kDirectoryCrc = 16;
  const std::vector<Damage> damages = {
      {"gzip cut short", "Player.log.gz", [&] { return gzip.substr(0, gzip.size() / 2); }, true,
       archive::kTruncatedData},
      {"gzip whose CRC-32 does not match", "Player.log.gz",
       [&] { return WithByteFlipped(gzip, gzip.size() - 8); }, true, archive::kDamagedData},
      {"gzip with a header only", "Player.log.gz", [&] { return gzip.substr(0, 10); }, true,
       archive::kTruncatedData},
      {"zip cut short", "mail.zip", [&] { return stored_zip.substr(0, stored_zip.size() - 30); },
       false, archive::kDamagedArchive},
      {"zip entry whose CRC-32 does not match", "mail.zip",
       [&] { return WithByteFlipped(stored_zip, stored_zip.find("Unity") + 1); }, true,
       archive::kDamagedData},
      {"deflated zip entry whose CRC-32 does not match its data", "mail.zip",
       [&] {
         return WithByteFlipped(WithByteFlipped(deflated_zip, kLocalCrc),
                                directory + kDirectoryCrc);
       },
       true, archive::kDamagedData},
      {"zip entry encrypted", "mail.zip",
       [] {
         return ZipOf({{"Player.log", {kOomLog}, true, true}});
       },
       false, archive::kEncryptedEntry},
      {"zip without a log", "mail.zip",
       [] {
         return ZipOf({{"readme.txt", {"hello"}}});
       },
       false, diagnose::kNoLogInArchive},
      {"zip of zips: the inner one is not opened", "mail.zip",
       [] {
         return ZipOf({{"inner.log", {ZipOf({{"Player.log", {kOomLog}}})}}});
       },
       true, archive::kNestedArchive},
      {"named .zip, yet no archive", "mail.zip", [] { return kOomLog; }, false,
       archive::kDamagedArchive},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    TempTree mail;
    const TestPath path = mail.Write(damage.file_name, damage.make());
    const std::vector<LogSource> sources = Expand(path);
    ASSERT_EQ(sources.size(), 1u);
    const AnalysisResult result = diagnose::AnalyseSource(sources[0]);
    EXPECT_EQ(result.opened, damage.opened);
    EXPECT_EQ(result.read_error, damage.opened);
    EXPECT_EQ(result.error.code(), damage.cause);
    EXPECT_EQ(result.error.path(), platform::NativePath(path));
    // What came before the damage was read; never more than the whole log.
    EXPECT_LE(result.analysis.lines, diagnose::AnalyseBuffer(kOomLog).lines);
  }
}

// A byte flipped anywhere in a deflated entry's data fails the entry as damaged: as bad deflate
// data, as a stream that ends at another length, or, where it still inflates whole, by the CRC-32
// (whatever was read before the end is analysed, so its lines are not bounded here).
TEST(LogSources, ADeflatedEntryWithAnyByteFlippedIsDamaged) {
  const std::string zip = ZipOf({{"Player.log", {kOomLog}, true}});
  constexpr std::size_t kLocalHeader = 30;
  const std::size_t data_begin = kLocalHeader + std::string("Player.log").size();
  // The last bytes may hold the final block's padding bits, which no reader looks at.
  const std::size_t data_end = zip.find("PK\x01\x02") - 4;
  ASSERT_GT(data_end, data_begin + 64);
  for (std::size_t at = data_begin; at < data_end; at += 13) {
    SCOPED_TRACE(at);
    TempTree mail;
    const TestPath path = mail.Write("mail.zip", WithByteFlipped(zip, at));
    const std::vector<LogSource> sources = Expand(path);
    ASSERT_EQ(sources.size(), 1u);
    const AnalysisResult result = diagnose::AnalyseSource(sources[0]);
    EXPECT_TRUE(result.read_error);
    EXPECT_EQ(result.error.code(), archive::kDamagedData);
  }
}

// An encrypted or damaged entry fails alone: the archive's other logs are read.
TEST(LogSources, ABadEntryLeavesTheArchivesOtherLogsReadable) {
  TempTree mail;
  const TestPath path =
      mail.Write("mail.zip", ZipOf({{"a.log", {kGdiLog}, true, true}, {"b.log", {kOomLog}}}));
  const std::vector<LogSource> sources = Expand(path);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(diagnose::AnalyseSource(sources[0]).error.code(), archive::kEncryptedEntry);
  const AnalysisResult second = diagnose::AnalyseSource(sources[1]);
  EXPECT_TRUE(second.opened && !second.read_error);
  EXPECT_EQ(Summary(second.analysis), Summary(diagnose::AnalyseBuffer(kOomLog)));
}

// A small archive that inflates to far more than it is, declared truthfully: read as it
// inflates, every line counted (the scale tests measure the memory on a GiB).
TEST(LogSources, AHighlyCompressedEntryIsReadWholeAsItInflates) {
  const std::string line = "NullReferenceException: Object reference not set to an instance\n";
  const std::uint64_t lines = 1 << 19;
  TempTree mail;
  const std::string archive = ZipOf({{"Player.log", {line, lines}}});
  EXPECT_LT(archive.size() * 200, line.size() * lines);
  const TestPath zip = mail.Write("bomb.zip", archive);
  const TestPath gz = mail.Write("bomb.log.gz", GzipOf({Repeated{line, lines}}));
  for (const TestPath& path : {zip, gz}) {
    const std::vector<LogSource> sources = Expand(path);
    ASSERT_EQ(sources.size(), 1u);
    const AnalysisResult result = diagnose::AnalyseSource(sources[0]);
    ASSERT_TRUE(result.opened && !result.read_error) << result.error.code();
    EXPECT_EQ(result.analysis.lines, lines);
    EXPECT_EQ(result.analysis.bytes, line.size() * lines);
    ASSERT_EQ(result.analysis.findings.size(), 1u);
    EXPECT_STREQ(result.analysis.findings[0].rule->id, "exception-storm");
    EXPECT_EQ(result.analysis.findings[0].count, lines);
  }
}

// What a command is asked: the game folder stands for the game's own log, before any named log,
// and that one is opened only as a regular file (not named); a named log keeps its name.
TEST(LogSources, TheGamesOwnLogComesFirstThenTheNamedOnes) {
  TempTree tree;
  const TestPath game = tree.MakeDir("game");
  const TestPath named = tree.Write("mailed.log", kOomLog);
  const std::string game_log = platform::ToDisplay(game) + "/Tavrin_Data/output_log.txt";
  struct Case {
    const char* name;
    TestPath game;
    std::vector<platform::NativePath> named;
    std::vector<std::string> expected;  // DisplayName of each source, in order
    std::vector<bool> named_by_user;
  };
  const Case cases[] = {
      {"a game folder alone", game, {}, {game_log}, {false}},
      {"a named log alone", TestPath(), {named}, {platform::ToDisplay(named)}, {true}},
      {"both, the game's first",
       game,
       {named},
       {game_log, platform::ToDisplay(named)},
       {false, true}},
      {"neither", TestPath(), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LogSource> sources =
        diagnose::AskedLogSources(c.game, c.named, diagnose::Folders::kRefused);
    EXPECT_EQ(Names(sources), c.expected);
    std::vector<bool> named_by_user;
    for (const LogSource& source : sources) named_by_user.push_back(source.named);
    EXPECT_EQ(named_by_user, c.named_by_user);
  }
  // The game's own log is read where the game writes it.
  tree.Write("game/Tavrin_Data/output_log.txt", kGdiLog);
  const AnalysisResult result = diagnose::AnalyseSource(diagnose::GameLogSource(game));
  EXPECT_TRUE(result.opened && !result.read_error);
  EXPECT_EQ(Summary(result.analysis), Summary(diagnose::AnalyseBuffer(kGdiLog)));
}

TEST(LogSources, LogNamesAreTheEnginesAndTheGamesWithOrWithoutGzip) {
  const std::vector<std::pair<std::string, bool>> names = {
      {"Player.log", true},     {"player-prev.LOG", true},
      {"output_log.txt", true}, {"OUTPUT_LOG.TXT.GZ", true},
      {"crash.log.gz", true},   {"x.log", true},
      {".log", false},          {"output_log.txt.zip", false},
      {"log.txt", false},       {"Player.log.bak", false},
      {"notes.gz", false},      {"output_log.txt~", false},
  };
  for (const auto& [name, is_log] : names) EXPECT_EQ(diagnose::IsLogName(name), is_log) << name;
}

class LogFolders : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("logs/b.log", kGdiLog);
    tree.Write("logs/A/Player.log", kOomLog);
    tree.Write("logs/a.txt", "not a log");
    tree.Write("logs/c.zip", ZipOf({{"2.log", {kGdiLog}}, {"1.log", {kOomLog}}}));
    tree.Write("logs/sub/output_log.txt.gz", GzipOf(kOomLog));
    tree.Write("logs/sub/deeper/x.LOG", kGdiLog);
    tree.Write("logs/notes.md", "# notes");
  }
  void TearDown() override { platform::Faults() = {}; }

  std::vector<std::string> Expected(const std::string& root) const {
    const std::vector<std::string> relative = {"A/Player.log",     "b.log",
                                               "c.zip:1.log",      "c.zip:2.log",
                                               "sub/deeper/x.LOG", "sub/output_log.txt.gz"};
    std::vector<std::string> names;
    for (const std::string& name : relative) names.push_back(root + name);
    return names;
  }

  TempTree tree;
};

TEST_F(LogFolders, AFoldersLogsAreFoundBelowItInNameOrder) {
  const std::string root = platform::ToDisplay(tree.Path("logs"));
  EXPECT_EQ(Names(Expand(tree.Path("logs"))), Expected(root + "/"));
  // A trailing separator adds none.
  EXPECT_EQ(Names(Expand(tree.Path("logs/"))), Expected(root + "/"));
  for (const LogSource& source : Expand(tree.Path("logs"))) {
    const AnalysisResult result = diagnose::AnalyseSource(source);
    EXPECT_TRUE(result.opened && !result.read_error) << diagnose::DisplayName(source);
  }
}

TEST_F(LogFolders, AFolderIsALogOnlyWhereFoldersAreWalked) {
  const std::vector<LogSource> sources =
      diagnose::ExpandLogSources({tree.Path("logs")}, diagnose::Folders::kRefused);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(diagnose::AnalyseSource(sources[0]).error.code(), EISDIR);
}

TEST_F(LogFolders, AFolderWithoutALogIsOneFailedSource) {
  tree.Write("empty/notes/readme.txt", "no log here");
  const std::vector<LogSource> sources = Expand(tree.Path("empty"));
  ASSERT_EQ(sources.size(), 1u);
  const AnalysisResult result = diagnose::AnalyseSource(sources[0]);
  EXPECT_FALSE(result.opened);
  EXPECT_EQ(result.error.code(), diagnose::kNoLogInFolder);
  EXPECT_EQ(result.error.path(), platform::NativePath(tree.Path("empty")));
}

// An unreadable log and an unlistable folder are each one failed source in their place; the
// walk and the other logs go on.
TEST_F(LogFolders, AnUnreadableLogOrFolderFailsAloneInItsPlace) {
  platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode* error) {
    *error = EACCES;
    return platform::ToDisplay(path).find("b.log") != std::string::npos;
  };
  platform::Faults().fail_list = [](const platform::NativePath& folder) {
    return platform::ToDisplay(folder).find("deeper") != std::string::npos;
  };
  const std::string root = platform::ToDisplay(tree.Path("logs")) + "/";
  const std::vector<LogSource> sources = Expand(tree.Path("logs"));
  ASSERT_EQ(Names(sources),
            (std::vector<std::string>{root + "A/Player.log", root + "b.log", root + "c.zip:1.log",
                                      root + "c.zip:2.log", root + "sub/deeper",
                                      root + "sub/output_log.txt.gz"}));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const AnalysisResult result = diagnose::AnalyseSource(sources[i]);
    const bool failed = i == 1 || i == 4;
    EXPECT_EQ(result.opened, !failed) << Names(sources)[i];
    if (failed) {
      EXPECT_EQ(result.error.code(), EACCES) << Names(sources)[i];
    }
  }
}

// A zip bomb's trick: directory records that point at the same data. Every entry whose data
// overlaps another's is passed over, named, and never read; the archive's other logs are.
TEST(LogSources, EntriesWhoseDataOverlapArePassedOverAndTheOthersRead) {
  TempTree mail;
  ZipMember shared{"b.log", {""}};
  shared.shares_data_of = 0;
  const TestPath path =
      mail.Write("mail.zip", ZipOf({{"a.log", {kOomLog}}, shared, {"c.log", {kGdiLog}}}));
  std::vector<diagnose::PassedOver> passed_over;
  const std::vector<LogSource> sources =
      diagnose::ExpandLogSources({path}, diagnose::Folders::kWalked, &passed_over);
  const std::string zip = platform::ToDisplay(path);
  EXPECT_EQ(Names(sources), std::vector<std::string>{zip + ":c.log"});
  ASSERT_EQ(passed_over.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(diagnose::DisplayName(passed_over[i]), zip + (i == 0 ? ":a.log" : ":b.log"));
    EXPECT_EQ(passed_over[i].reason, diagnose::PassOver::kOverlapping);
  }
}

// The limit is the archive's, shared by its entries: two entries of 40 MiB each in an archive of
// a few dozen KiB give 64 MiB (the floor) between them, the second read in part.
TEST(LogSources, AnArchivesEntriesShareOneInflationLimit) {
  const std::string line = "NullReferenceException: Object reference not set to an instance\n";
  const std::uint64_t lines = (std::uint64_t{40} << 20) / line.size();
  TempTree mail;
  const std::string archive = ZipOf({{"a.log", {line, lines}}, {"b.log", {line, lines}}});
  ASSERT_LT(archive.size() * archive::kInflationRatio, archive::kInflationFloor);
  const std::vector<LogSource> sources = Expand(mail.Write("mail.zip", archive));
  ASSERT_EQ(sources.size(), 2u);
  const AnalysisResult first = diagnose::AnalyseSource(sources[0]);
  EXPECT_FALSE(first.read_error) << first.error.code();
  EXPECT_EQ(first.analysis.bytes, line.size() * lines);
  const AnalysisResult second = diagnose::AnalyseSource(sources[1]);
  EXPECT_TRUE(second.opened && second.read_error);
  EXPECT_EQ(second.error.code(), archive::kInflationLimit);
  EXPECT_EQ(first.analysis.bytes + second.analysis.bytes, archive::kInflationFloor);
  // What was read is analysed: the storm is found in the part read.
  ASSERT_EQ(second.analysis.findings.size(), 1u);
  EXPECT_STREQ(second.analysis.findings[0].rule->id, "exception-storm");
}

TEST(LogSources, InflationLimitsAreTheFilesSizeTimesTheRatioWithinFloorAndCeiling) {
  const std::vector<std::pair<std::int64_t, std::uint64_t>> limits = {
      {-1, archive::kInflationCeiling},  // standard input, a pipe: size unknown
      {0, archive::kInflationFloor},
      {256 << 10, archive::kInflationFloor},
      {1 << 21, std::uint64_t{400} << 20},
      {std::int64_t{64} << 20, archive::kInflationCeiling},
      // A stored archive larger than the ceiling still gives what it holds.
      {std::int64_t{5} << 30, std::uint64_t{5} << 30},
  };
  for (const auto& [size, limit] : limits) EXPECT_EQ(archive::InflationLimit(size), limit) << size;
}

// Mailed attachments get renamed: a file that is not named as a log is read when its first KiB
// (gunzipped first, when it is gzip) is a Unity player log's; zip archives are known by their
// first bytes; the rest is passed over, each with its reason. Names of logs are still taken
// whatever they hold.
TEST(LogSources, FilesNotNamedAsLogsAreTakenByTheirFirstKiB) {
  TempTree mail;
  const std::string gzip_note = GzipOf(std::string(4000, 'n'));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"output_log (1).txt", kOomLog},
      {"日志.txt", kUtf16Log},
      {"log.txt", GzipOf(kGdiLog)},
      {"attachment.bin", ZipOf({{"renamed.txt", {kOomLog}},
                                {"readme.txt", {"see the log\n"}},
                                {"old.zip", {ZipOf({{"Player.log", {kOomLog}}})}}})},
      {"excerpt.log", "d3d11: failed to create buffer [0x887A0005]\n"},
      {"notes.txt", "Hello, the game crashed after the intro.\n"},
      {"quote.txt", "The log said: Initialize engine version: 5.6.6f2\n"},
      {"cut.gz", gzip_note.substr(0, 12)},
      {"late.txt", std::string(2000, ' ') + "\nMono path[0] = 'beyond the first KiB'\n"},
  };
  for (const auto& [name, bytes] : files) mail.Write("mail/" + name, bytes);
  std::vector<diagnose::PassedOver> passed_over;
  const std::vector<LogSource> sources =
      diagnose::ExpandLogSources({mail.Path("mail")}, diagnose::Folders::kWalked, &passed_over);
  const std::string root = platform::ToDisplay(mail.Path("mail")) + "/";
  EXPECT_EQ(Names(sources), (std::vector<std::string>{
                                root + "attachment.bin:renamed.txt", root + "excerpt.log",
                                root + "log.txt", root + "output_log (1).txt", root + "日志.txt"}));
  std::vector<std::pair<std::string, diagnose::PassOver>> skipped;
  for (const diagnose::PassedOver& file : passed_over) {
    skipped.emplace_back(diagnose::DisplayName(file).substr(root.size()), file.reason);
  }
  using diagnose::PassOver;
  EXPECT_EQ(skipped, (std::vector<std::pair<std::string, PassOver>>{
                         {"attachment.bin:old.zip", PassOver::kNestedArchive},
                         {"attachment.bin:readme.txt", PassOver::kNotAUnityLog},
                         {"cut.gz", PassOver::kUnreadable},
                         {"late.txt", PassOver::kNotAUnityLog},
                         {"notes.txt", PassOver::kNotAUnityLog},
                         {"quote.txt", PassOver::kNotAUnityLog}}));
  EXPECT_EQ(passed_over[2].error.code(), archive::kTruncatedData);
  for (const LogSource& source : sources) {
    const AnalysisResult result = diagnose::AnalyseSource(source);
    EXPECT_TRUE(result.opened && !result.read_error) << diagnose::DisplayName(source);
  }
}

// The openings that tell a player log, on the first KiB of real logs of Unity 4 to 6, Windows and
// Linux, UTF-8 and UTF-16; and what is no log does not pass for one.
TEST(UnityLogHead, RealPlayerLogsAreKnownByTheirFirstKiB) {
  const std::vector<std::string> whole_logs = {
      "ksp-gdi-generic-crash.log",                   // 4.5
      "cities-skylines-gtx750ti-crash.log",          // 5.6
      "animalai-linux-mesa-sandybridge.log",         // 2018.3, Linux
      "oni-gtx960-startup.log",                      // 2018.4
      "subnautica-radeon-fallback-handler.log",      // 2019.2
      "rimworld-uhd630-oom-crash.log",               // 2019.4
      "rimworld-uhd630-oom-crash.utf16le.log",       // the same, saved as UTF-16
      "pathfinder-rx7900xtx-intelligence-mods.log",  // 2020.3
      "unturned-linux-null-device-signal-crash.log",
      "ai2thor-linux-llvmpipe.log",
      "gallipoli-rtx4070-missing-scripts-crash.log",  // 6000.3
      "gallipoli-rtx4070-missing-scripts-crash.utf16be.log",
  };
  for (const std::string& file : whole_logs) {
    EXPECT_TRUE(
        diagnose::LooksLikeUnityLog(CorpusLog(file).substr(0, diagnose::kUnityLogHeadBytes)))
        << file;
  }
  const std::vector<std::string> not_logs = {
      "",
      "Hello, the game crashed. Initialize engine version: 2019.4 is what it said.\n",
      R"({"release": "1.0.3", "missing": ["/Tavrin.exe"]})",
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
      "path,crc\n/Tavrin.exe,45c16683\n",
  };
  for (const std::string& text : not_logs) EXPECT_FALSE(diagnose::LooksLikeUnityLog(text)) << text;
}

}  // namespace
