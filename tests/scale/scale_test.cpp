// Large inputs: many files, huge files, long paths, big catalogues. They run with the other tests
// and alone with ctest -L scale; each checks completion, exact results and bounded memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/inflation_budget.h"
#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "catalogue/walk.h"
#include "checksum/file_crc.h"
#include "checksum/sha256.h"
#include "diagnose/analysis.h"
#include "diagnose/log_scanner.h"
#include "diagnose/log_sources.h"
#include "support/archive_forge.h"
#include "support/run_cli.h"
#include "support/system.h"
#include "support/temp_tree.h"
#include "verify/verify.h"

#ifdef TAVRIN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using catalogue::Catalogue;

long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

TEST(Scale, HundredThousandSmallFilesExportAndVerify) {
  TempTree game;
  for (int d = 0; d < 100; ++d) {
    const std::string dir = game.MakeDir("Tavrin_Data/d" + std::to_string(d));
    for (int f = 0; f < 1000; ++f) {
      const std::string path = dir + "/f" + std::to_string(f);
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, path.data(), path.size()), static_cast<ssize_t>(path.size()));
      close(fd);
    }
  }
  const long before = PeakResidentMiB();
  Catalogue entries;
  catalogue::WalkDirectory(game.root(), &entries, nullptr);
  ASSERT_EQ(entries.size(), 100000u);
  const verify::VerifyReport report = verify::VerifyEntries(game.root(), entries, nullptr);
  EXPECT_EQ(report.files, 100000u);
  EXPECT_TRUE(report.problems.empty());
  // About a hundred bytes an entry; nothing grows with the files' contents.
  EXPECT_LT(PeakResidentMiB() - before, 64);
}

TEST(Scale, FiveGiBSparseFileIsCheckedWithBoundedMemory) {
  TempTree game;
  const std::string path = game.Path("huge.assets");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::uint64_t size = 5ull << 30;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(pwrite(fd, "tail", 4, static_cast<off_t>(size - 4)), 4);
  close(fd);
  const long before = PeakResidentMiB();
  Catalogue entries;
  catalogue::WalkDirectory(game.root(), &entries, nullptr);
  ASSERT_EQ(entries.size(), 1u);
#ifdef TAVRIN_HAVE_ZLIB
  // Independent value: zlib over the same zeros and tail.
  std::string zeros(1 << 20, '\0');
  uLong expected = crc32(0, nullptr, 0);
  for (std::uint64_t done = 0; done < size - 4; done += zeros.size()) {
    expected = crc32(expected, reinterpret_cast<const Bytef*>(zeros.data()),
                     static_cast<uInt>(std::min<std::uint64_t>(zeros.size(), size - 4 - done)));
  }
  expected = crc32(expected, reinterpret_cast<const Bytef*>("tail"), 4);
  EXPECT_EQ(entries.begin()->second, static_cast<std::uint32_t>(expected));
#endif
  EXPECT_FALSE(verify::CheckEntry(game.root(), u"/huge.assets", entries.begin()->second));
  EXPECT_LT(PeakResidentMiB() - before, 16);
}

TEST(Scale, PathOfFourThousandBytesRoundTrips) {
  TempTree game;
  std::string relative;
  while (relative.size() < 4000 - 200) relative += std::string(190, 'p') + "/";
  relative += "final.bin";
  game.Write(relative, "abc");
  Catalogue entries;
  catalogue::WalkDirectory(game.root(), &entries, nullptr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first.size(), relative.size() + 1);
  const std::string file = game.Path("catalogue");
  ASSERT_EQ(catalogue::WriteCatalogueFile(entries, file).status, catalogue::WriteStatus::kOk);
  Catalogue read;
  ASSERT_TRUE(catalogue::ReadCatalogueFile(file, &read).ok());
  EXPECT_EQ(read, entries);
  EXPECT_TRUE(verify::VerifyEntries(game.root(), read, nullptr).problems.empty());
}

TEST(Scale, MillionRecordCatalogueRoundTrips) {
  TempTree dir;
  Catalogue entries;
  for (int i = 0; i < 1000000; ++i) {
    const std::string digits = std::to_string(i);
    entries.emplace(u"/Tavrin_Data/StreamingAssets/" + std::u16string(digits.begin(), digits.end()),
                    static_cast<std::uint32_t>(i) * 2654435761u);
  }
  const std::string file = dir.Path("big.dat");
  ASSERT_EQ(catalogue::WriteCatalogueFile(entries, file).status, catalogue::WriteStatus::kOk);
  Catalogue read;
  ASSERT_TRUE(catalogue::ReadCatalogueFile(file, &read).ok());
  EXPECT_EQ(read, entries);
}

// The peak resident size in MiB of the CLI run with args (standard output to /dev/null).
long CliPeakMiB(const TempTree& dir, std::vector<std::string> args, int* status) {
  CliCall call;
  call.args = std::move(args);
  call.cwd = dir.root();
  call.stdout_path = "/dev/null";
  const std::string peak_path = dir.Path("peak-kib");
  call.launcher = ShellQuote(TAVRIN_PEAK_RSS_PATH) + " " + ShellQuote(peak_path);
  const CliRun run = RunCli(call);
  *status = run.status;
  EXPECT_EQ(run.err, "");
  return std::stol("0" + ReadWholeFile(peak_path)) / 1024;
}

// An installation of a million files (1,000 folders of 1,000 hard links to an empty file of the
// folder's own: a file takes at most 65,000 links) and its catalogue: verify and show hold it in a
// few dozen MiB.
TEST(Scale, MillionFileInstallationVerifiedAndShownInBoundedMemory) {
  TempTree dir;
  Catalogue entries;
  for (int d = 0; d < 1000; ++d) {
    const std::string folder = "Tavrin_Data/StreamingAssets/bundles/" + std::to_string(1000 + d);
    dir.MakeDir("game/" + folder);
    const std::string empty = dir.Write("empty/" + std::to_string(d), "");
    for (int f = 0; f < 1000; ++f) {
      const std::string name = folder + "/asset_" + std::to_string(100000 + f) + ".bundle";
      ASSERT_EQ(link(empty.c_str(), dir.Path("game/" + name).c_str()), 0) << name;
      entries.emplace(u"/" + std::u16string(name.begin(), name.end()), 0);
    }
  }
  ASSERT_EQ(entries.size(), 1000000u);
  // Some 31 bytes a record: the shared folders are stored once per 16 records.
  EXPECT_LT(entries.MemoryBytes() >> 20, 32u) << "MiB the catalogue holds";
  ASSERT_EQ(catalogue::WriteCatalogueFile(entries, dir.Path("1.0.3")).status,
            catalogue::WriteStatus::kOk);
  dir.Write("game/Launcher.tav", "1.0.3");
  int status = -1;
  const long verify_mib = CliPeakMiB(dir, {"verify", "game", "--json"}, &status);
  EXPECT_EQ(status, 0);
  const long show_mib = CliPeakMiB(dir, {"show", "--json", "1.0.3"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(verify_mib, 64);
  EXPECT_LT(show_mib, 64);
  std::printf("peak MiB: verify %ld, show --json %ld\n", verify_mib, show_mib);

  // The release's SHA-256 list of the same million files passes, and is held in bounded memory:
  // some 100 bytes a file beside the catalogue.
  std::vector<catalogue::ListedFile> listed;
  for (const auto& entry : entries) listed.push_back({entry.first, checksum::Sha256Of("", 0)});
  ASSERT_EQ(catalogue::WriteSha256ListFile(listed, dir.Path("1.0.3.sha256")).status,
            platform::WriteStatus::kOk);
  listed = {};
  const long listed_mib = CliPeakMiB(dir, {"verify", "game", "--sha256", "--json"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(listed_mib, 192);
  std::printf("peak MiB: verify --sha256 with a million-file list %ld\n", listed_mib);
}

// Writes a 1 GiB log of repeated lines (or one line when line is unterminated) and a last
// line holding a marker.
std::string WriteGiBLog(const TempTree& dir, const std::string& unit) {
  std::string path = dir.Path("output_log.txt");
  platform::Error open_error;
  platform::File file = platform::CreateForWriting(path, &open_error);
  platform::ErrorCode error = open_error.code();
  std::string block;
  while (block.size() < (1u << 20)) block += unit;
  for (int i = 0; i < 1024; ++i)
    error = error ? error : file.Write(block.data(), block.size()).code();
  const std::string last = "\nIsXP == True";
  if (error == 0) error = file.Write(last.data(), last.size()).code();
  if (error == 0) error = file.CommitAndClose().code();
  EXPECT_EQ(error, 0) << "writing " << path;
  return path;
}

TEST(Scale, GiBLogsAreScannedInOnePassWithBoundedMemory) {
  struct Case {
    const char* name;
    std::string unit;
  };
  const Case cases[] = {{"one line", "no line break in this log "},
                        {"short lines", "Loading asset\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree dir;
    const std::string log = WriteGiBLog(dir, c.unit);
    const long before = PeakResidentMiB();
    std::vector<std::uint64_t> hit_lines;
    const diagnose::ScanResult result =
        diagnose::ScanLog(log, [&](const diagnose::Hit& hit) { hit_lines.push_back(hit.line); });
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.read_error);
    ASSERT_EQ(hit_lines.size(), 1u) << "the marker after a GiB of text is found";
    EXPECT_EQ(hit_lines[0], result.lines);
    EXPECT_LT(PeakResidentMiB() - before, 8);
  }
}

// diagnose --json writes each advice as it finds it: a log that is nothing but hits (700,000 of
// them, each advice some 500 bytes) keeps the program's memory small.
TEST(Scale, DiagnoseJsonOfALogFullOfHitsKeepsMemoryBounded) {
  TempTree dir;
  std::string log;
  while (log.size() < (std::size_t{4} << 20)) log += "Intel\n";
  const std::string path = dir.Write("output_log.txt", log);
  CliCall call;
  call.args = {"diagnose", "--json", "--log", path};
  call.stdout_path = "/dev/null";
  const std::string peak_path = dir.Path("peak-kib");
  call.launcher = ShellQuote(TAVRIN_PEAK_RSS_PATH) + " " + ShellQuote(peak_path);
  const CliRun run = RunCli(call);
  EXPECT_EQ(run.status, 0) << run.err;
  const long peak_kib = std::stol("0" + ReadWholeFile(peak_path));
  EXPECT_GT(peak_kib, 0) << "the launcher measured the command";
  EXPECT_LT(peak_kib / 1024, 64) << "peak MiB of the command";
}

// A zip bomb of sorts: a GiB of log lines in an archive of about a MiB, as a zip entry and as a
// gzip log. Each is inflated as it is read, so memory stays that of a plain log, and only up to
// what the file may give (200 times its size, at least 64 MiB): then it is read in part, named.
TEST(Scale, GiBLogsInSmallArchivesAreReadToTheirLimitWithBoundedMemory) {
  const std::string line = "Loading asset\n";
  const std::uint64_t lines = (std::uint64_t{1} << 30) / line.size();
  TempTree dir;
  const std::string zip = dir.Write("mail.zip", ZipOf({{"Player.log", {line, lines}}}));
  const std::string gzip = dir.Write("output_log.txt.gz", GzipOf({Repeated{line, lines}}));
  for (const std::string& archive : {zip, gzip}) {
    SCOPED_TRACE(archive);
    const std::vector<diagnose::LogSource> sources =
        diagnose::ExpandLogSources({archive}, diagnose::Folders::kWalked);
    ASSERT_EQ(sources.size(), 1u);
    const long before = PeakResidentMiB();
    const diagnose::AnalysisResult result = diagnose::AnalyseSource(sources[0]);
    EXPECT_TRUE(result.opened && result.read_error);
    EXPECT_EQ(result.error.code(), archive::kInflationLimit);
    const std::uint64_t limit =
        archive::InflationLimit(static_cast<std::int64_t>(ReadWholeFile(archive).size()));
    EXPECT_EQ(result.analysis.bytes, limit);
    EXPECT_LT(PeakResidentMiB() - before, 8);
  }
}

// A mail of 40,000 tiny logs in one zip (4 MB): each entry costs its name and a few dozen bytes,
// not a 64 KiB name buffer (which made this 2.6 GB).
TEST(Scale, FortyThousandLogsInOneZipAreListedInBoundedMemory) {
  TempTree dir;
  std::vector<ZipMember> members;
  for (int i = 0; i < 40000; ++i) {
    members.push_back({"logs/" + std::to_string(100000 + i) + "/Player.log",
                       {"Initialize engine version: 2019.4.30f1 (e8c891080a1f)\n"}});
  }
  dir.Write("mail.zip", ZipOf(members));
  int status = -1;
  const long peak =
      CliPeakMiB(dir, {"analyse", "--summary", "--json", "--log", "mail.zip"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(peak, 64) << "peak MiB of the command";
}

// A report of a million differing files (a game of a million files gone wrong, 85 MB): read as a
// stream for its keys alone, in a fraction of the 2.2 GB a document of it took. Its release has
// no catalogue here, so pack stops there: the report itself was taken.
TEST(Scale, MillionKeyReportIsReadInBoundedMemory) {
  TempTree dir;
  {
    std::string report = R"({"release": "9.9.9", "files": 1000000, "bytes": 0, "ok": false,)"
                         R"( "error": null, "missing": [], "differing": [)";
    for (int i = 0; i < 1000000; ++i) {
      if (i > 0) report += ",";
      report += R"({"path": "/Tavrin_Data/StreamingAssets/bundles/)" + std::to_string(i) +
                R"(.bundle", "expected": "a2912082", "actual": "7431708f"})";
    }
    report += R"(], "unreadable": [], "unlisted": []})";
    dir.Write("report.json", report);
  }
  dir.MakeDir("good");
  dir.MakeDir("catalogues");
  CliCall call;
  call.args = {"pack", "--from", "good",         "--for",     "report.json",
               "-o",   "p.zip",  "--catalogues", "catalogues"};
  call.cwd = dir.root();
  const std::string peak_path = dir.Path("peak-kib");
  call.launcher = ShellQuote(TAVRIN_PEAK_RSS_PATH) + " " + ShellQuote(peak_path);
  const CliRun run = RunCli(call);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("catalogues/9.9.9"), std::string::npos) << run.err;
  EXPECT_LT(std::stol("0" + ReadWholeFile(peak_path)) / 1024, 320) << "peak MiB of the command";
}

}  // namespace
