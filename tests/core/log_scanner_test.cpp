// Crash-log scanner: the rules on small logs, line splitting, long lines, byte sources, failures.
#include "diagnose/log_scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "resources/diagnose_texts.h"
#include "resources/texts.h"
#include "support/temp_tree.h"

namespace {

using diagnose::Hit;
using diagnose::LogScanner;
using diagnose::ScanResult;

// ---- helpers ------------------------------------------------------------------------------

// The log's lines, each ended by a line feed.
std::string Lines(const std::vector<std::string>& lines) {
  // The last line gets its line feed too, so a log that must end without one is written out by
  // hand in the cases. A NUL inside a line survives, as the lines are std::string.
  std::string log;
  for (const std::string& line : lines) log += line + "\n";
  return log;
}

// count blank lines.
std::string Filler(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

// This works on bytes, not characters. In a UTF-16 log it puts a single carriage return byte
// before the line feed byte and upsets the pairs, which is harmless for the cases here, as they
// expect no marker to be found either way.
std::string Crlf(const std::string& log) {
  std::string out;
  for (char c : log) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Little-endian UTF-16 with its byte-order mark, as some editors save a log.
std::string Utf16Le(const std::string& ascii) {
  // The braces matter in the loop: they make a string of the two listed bytes, while parentheses
  // would ask for c copies of NUL.
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The NUL comes first here. With parentheses in place of braces the append would be zero copies of
// c, an empty string.
std::string Utf16Be(const std::string& ascii) {
  std::string out = "\xFE\xFF";
  for (char c : ascii) out += std::string{'\0', c};
  return out;
}

// What the diagnosis shows for a scan: the text of every hit, then the fallback if none.
std::vector<std::wstring> Shown(const std::vector<Hit>& hits) {
  // One text is kept for each hit, without merging repeats, so a case also pins how often a piece
  // of advice comes up. The fallback appears only when there is no hit.
  std::vector<std::wstring> shown;
  for (const Hit& hit : hits) shown.push_back(texts::FindingText(hit.rule->finding));
  if (hits.empty()) shown.push_back(texts::kAdviceFallback);
  return shown;
}

// A hit as rule id and line, for tests where the place matters as well as the advice.
struct SeenHit {
  std::string rule;
  std::uint64_t line;
  bool operator==(const SeenHit& other) const { return rule == other.rule && line == other.line; }
};

std::ostream& operator<<(std::ostream& out, const SeenHit& hit) {
  return out << hit.rule << "@" << hit.line;
}

std::vector<SeenHit> Seen(const std::vector<Hit>& hits) {
  std::vector<SeenHit> seen;
  for (const Hit& hit : hits) seen.push_back({hit.rule->id, hit.line});
  return seen;
}

// The hits are looked at after the scan has returned, so hit.rule has to point at a rule that
// outlives the scanner.
std::vector<Hit> HitsOfBuffer(const std::string& log) {
  std::vector<Hit> hits;
  diagnose::ScanBuffer(log, [&](const Hit& hit) { hits.push_back(hit); });
  return hits;
}

// Feeds the log in pieces of piece bytes.
std::vector<Hit> HitsOfPieces(const std::string& log, std::size_t piece) {
  // A piece must be at least 1, or the loop would not advance. substr cuts the last piece short by
  // itself, and Finish ends a last line that has no line feed.
  std::vector<Hit> hits;
  LogScanner scanner([&](const Hit& hit) { hits.push_back(hit); });
  for (std::size_t at = 0; at < log.size(); at += piece) {
    scanner.Feed(std::string_view(log).substr(at, piece));
  }
  scanner.Finish();
  return hits;
}

// The log written to a file and opened for reading.
platform::File LogFile(const TempTree& dir, const std::string& log) {
  platform::Error error;
  platform::File file = platform::OpenForReading(dir.Write("output_log.txt", log), &error);
  EXPECT_TRUE(file.is_open()) << platform::ErrorText(error.code());
  return file;
}

std::vector<Hit> HitsOfStream(const std::string& log) {
  std::vector<Hit> hits;
  // Declared before the file, so the file is destroyed first and the directory after it.
  TempTree dir;
  platform::File file = LogFile(dir, log);
  // LogFile has already recorded the failure, so returning no hits is enough.
  if (!file) return hits;
  diagnose::ScanStream(file, [&](const Hit& hit) { hits.push_back(hit); });
  return hits;
}

// Puts the platform's fault hooks back when a test ends.
struct FaultsReset {
  // Being a destructor, this also runs when an ASSERT leaves the test early.
  ~FaultsReset() { platform::Faults() = platform::FaultHooks{}; }
};

const wchar_t* const kXp = texts::kAdviceXp;
const wchar_t* const k32Bit = texts::kAdvice32Bit;
const wchar_t* const kPatch = texts::kAdvicePatch;
const wchar_t* const kGraphics = texts::kAdviceGraphics;
const wchar_t* const kVideo = texts::kAdviceVideo;
const wchar_t* const kFallback = texts::kAdviceFallback;

// The match is exact to the last character: the near-miss case differs only in 0x00001 and must
// not raise the rule.
const std::string kPatchMarker =
    "at Lumacraft.Tavrin.TavMain.ReStart () [0x00000] in <filename unknown>:0";

// ---- the table of small logs --------------------------------------------------------------

struct LogCase {
  const char* name;
  std::string log;
  std::vector<std::wstring> shown;
};

const std::vector<LogCase>& Cases() {
  static const std::vector<LogCase> cases = {
      {"empty log", "", {kFallback}},
      {"blank lines only", "\n\n\n", {kFallback}},
      {"XP", Lines({"IsXP == True"}), {kXp}},
      {"32-bit", Lines({"IsWin32 == True"}), {k32Bit}},
      {"patch failure", Lines({"  " + kPatchMarker + " tail"}), {kPatch}},
      {"Intel adapter", Lines({"Renderer: Intel(R) HD Graphics 4000"}), {kGraphics}},
      {"near misses",
       Lines({"IsXP == False", "IsWin32 == true", "IsXP==True", "intel", "INTEL", "Crash!!",
              "at Lumacraft.Tavrin.TavMain.ReStart () [0x00001] in <filename unknown>:0"}),
       {kFallback}},
      {"three Intel lines",
       Lines({"Intel", "x", "Intel", "Intel"}),
       {kGraphics, kGraphics, kGraphics}},
      {"XP then 32-bit from one line", Lines({"IsXP == True, IsWin32 == True"}), {kXp, k32Bit}},
      {"rule order, not place in the line",
       Lines({"Intel IsWin32 == True IsXP == True"}),
       {kXp, k32Bit, kGraphics}},
      {"a marker twice in one line", Lines({"Intel Intel"}), {kGraphics}},
      {"an earlier line's bytes do not complete a marker",
       Lines({"IsXP == True", "IsXP == Tru"}),
       {kXp}},
      {"every rule on one line",
       Lines({".wmv.bin", "Crash!!! Intel " + kPatchMarker + " IsWin32 == True IsXP == True"}),
       {kXp, k32Bit, kPatch, kGraphics, kVideo}},
      {"video 15 lines above the crash",
       Lines({"load a.wmv.bin"}) + Filler(14) + "Crash!!!\n",
       {kVideo}},
      {"video 16 lines above the crash",
       Lines({"load a.wmv.bin"}) + Filler(15) + "Crash!!!\n",
       {kFallback}},
      {"crash without a video", Lines({"x", "Crash!!!"}), {kFallback}},
      {"video and crash on one line", Lines({"a.wmv.bin Crash!!!"}), {kFallback}},
      {"video and crash on one line, then a crash",
       Lines({"a.wmv.bin Crash!!!"}) + Filler(14) + "Crash!!!\n",
       {kVideo}},
      {"two videos in the window",
       Lines({"a.wmv.bin", "x", "b.wmv.bin", "Crash!!!"}),
       {kVideo, kVideo}},
      {"each crash looks back on its own",
       Lines({"a.wmv.bin", "Crash!!!", "Crash!!!"}) + Filler(13) + "Crash!!!\n",
       {kVideo, kVideo}},
      {"a 600-character line, then a marker", Lines({std::string(600, 'x'), "Intel"}), {kGraphics}},
      {"a marker after 600 characters", Lines({std::string(600, 'x') + "IsXP == True"}), {kXp}},
      {"a marker in a last line without a break", "x\nIsWin32 == True", {k32Bit}},
      {"a crash in a last line without a break", "a.wmv.bin\nCrash!!!", {kVideo}},
      {"UTF-16 little-endian", Utf16Le(Lines({"IsXP == True", "Intel"})), {kFallback}},
      {"UTF-16 big-endian", Utf16Be(Lines({"IsXP == True", "Intel"})), {kFallback}},
      {"a NUL ends the line's text", Lines({std::string("abc\0Intel", 9)}), {kFallback}},
      {"text before a NUL still counts", Lines({std::string("Intel\0abc", 9)}), {kGraphics}},
      {"a NUL ends only its own line", std::string("a\0b\nIntel", 9), {kGraphics}},
      {"a NUL line still takes a window place",
       Lines({"a.wmv.bin"}) + std::string("\0\n", 2) + Filler(14) + "Crash!!!\n",
       {kFallback}},
      {"a lone carriage return is text", Lines({"Int\rel"}), {kFallback}},
      {"bytes above 127 around a marker", Lines({"\xE6\xB8\xB2 Intel \xD5\xE2\xFF"}), {kGraphics}},
      // The analysis reads other crash handlers and two-line messages; the window's rules do not.
      {"a Linux player's crash handler after a video",
       Lines({"a.wmv.bin", "Caught fatal signal - signo:11 code:1 errno:0 addr:0x13",
              "Received signal SIGSEGV"}),
       {kFallback}},
      {"the two-line out-of-memory message",
       Lines({"Could not allocate memory: System out of memory!",
              "Trying to allocate: 18446744073709551615B with 16 alignment."}),
       {kFallback}},
  };
  return cases;
}

TEST(LogScanner, ShowsTheExpectedTextsForEachSmallLog) {
  for (const LogCase& c : Cases()) {
    EXPECT_EQ(Shown(HitsOfBuffer(c.log)), c.shown) << c.name;
  }
}

// The same texts are expected, so the carriage return before a line feed must neither hide a
// marker nor add a line to the video window.
TEST(LogScanner, CrLfLogsMatchLikeLfLogs) {
  for (const LogCase& c : Cases()) {
    EXPECT_EQ(Shown(HitsOfBuffer(Crlf(c.log))), c.shown) << c.name;
  }
}

// However the bytes arrive, the same hits come out on the same lines.
TEST(LogScanner, PiecesOfAnySizeGiveTheSameHits) {
  for (const LogCase& c : Cases()) {
    // Seen is compared instead of the shown texts because it has the line numbers, which would
    // reveal a line counted twice or lost between pieces.
    const std::vector<SeenHit> whole = Seen(HitsOfBuffer(c.log));
    // Pieces of one byte split each marker at each of its characters; the other sizes move the
    // cuts to different places.
    for (std::size_t piece : {1, 2, 3, 7, 64}) {
      EXPECT_EQ(Seen(HitsOfPieces(c.log, piece)), whole) << c.name << ", pieces of " << piece;
    }
    EXPECT_EQ(Seen(HitsOfStream(c.log)), whole) << c.name << ", from a stream";
  }
}

TEST(LogScanner, ReportsTheLineThatRaisedEachHitAndCountsLines) {
  const std::string log = "start\r\nIsXP == True Intel\r\n\r\n" + std::string(10000, 'x') +
                          ".wmv.bin\r\nCrash!!!\r\nIsWin32 == True";
  std::vector<Hit> hits;
  const ScanResult result = diagnose::ScanBuffer(log, [&](const Hit& hit) { hits.push_back(hit); });
  const std::vector<SeenHit> expected = {{"xp", 2}, {"graphics", 2}, {"video", 5}, {"win32", 6}};
  EXPECT_EQ(Seen(hits), expected);
  EXPECT_TRUE(result.opened);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.lines, 6u);
}

TEST(LogScanner, LineCountFollowsTheLastLineRule) {
  struct Count {
    std::string log;
    std::uint64_t lines;
  };
  // A line feed ends a line and does not start another, so "a\n" is one line. Any byte after the
  // last line feed makes one more, even a lone carriage return or a NUL. The length given for the
  // last log keeps its NUL from being cut off.
  const std::vector<Count> counts = {
      {"", 0},     {"\n", 1},    {"a", 1},     {"a\n", 1},
      {"a\nb", 2}, {"a\n\n", 2}, {"a\n\r", 2}, {std::string("a\n\0", 3), 2},
  };
  for (const Count& c : counts) {
    // No handler is needed, as none of these logs contains a marker.
    const ScanResult result = diagnose::ScanBuffer(c.log, {});
    EXPECT_EQ(result.lines, c.lines) << testing::PrintToString(c.log);
    EXPECT_FALSE(result.found);
  }
}

// ---- long lines and bounded memory --------------------------------------------------------

// A line is held a segment at a time; a marker straddling any place where one segment hands over
// to the next must still be found, and found once.
TEST(LogScanner, FindsMarkersStraddlingSegmentBoundaries) {
  // Taken from the scanner, so the probes move along when the segment size changes.
  const std::size_t segment = LogScanner::kSegmentBytes;
  struct Probe {
    std::string marker;
    std::string before;  // lines ahead of the long one
    const char* rule;
  };
  const std::vector<Probe> probes = {
      {kPatchMarker, "", "patch"},  // the longest marker
      {"Intel", "", "graphics"},    // the shortest
      {"Crash!!!", "a.wmv.bin\n", "video"},
  };
  for (const Probe& probe : probes) {
    // The marker is tried at each offset around the first and the second boundary, so it is cut at
    // each possible place. The subtraction is unsigned and needs a segment at least twice as long
    // as the marker.
    for (std::size_t start = segment - 2 * probe.marker.size(); start < 2 * segment + 100;
         ++start) {
      // This skips the offsets between the two boundaries. The jump has to go forward: for the
      // 72-character patch marker that takes a segment of more than 344 bytes, as 2 * 72 + 200 =
      // 344.
      if (start == segment + 100) start = 2 * segment - 2 * probe.marker.size() - 100;
      const std::string log =
          probe.before + std::string(start, 'x') + probe.marker + std::string(300, 'y') + "\n";
      const std::vector<SeenHit> expected = {{probe.rule, probe.before.empty() ? 1u : 2u}};
      // Comparing the whole list also catches a marker found twice, once in each segment. ASSERT
      // stops at the first bad offset instead of reporting thousands.
      ASSERT_EQ(Seen(HitsOfBuffer(log)), expected) << probe.rule << " at " << start;
    }
  }
}

TEST(LogScanner, VideoMarkerStraddlingASegmentBoundaryCountsForTheWindow) {
  // The line's marker text starts after the letter a, so ".wm" falls before the boundary and
  // "v.bin" after it.
  const std::size_t start = LogScanner::kSegmentBytes - 4;
  const std::string log = std::string(start, 'x') + "a.wmv.bin\nCrash!!!\n";
  EXPECT_EQ(Shown(HitsOfBuffer(log)), std::vector<std::wstring>{kVideo});
}

// A log with no line break at all is one line; its only marker, at the very end, is found.
TEST(LogScanner, OneMebibyteLineWithTheMarkerAtItsEnd) {
  const std::string log = std::string(1 << 20, 'x') + "IsXP == True";
  EXPECT_EQ(Seen(HitsOfStream(log)), (std::vector<SeenHit>{{"xp", 1}}));
  EXPECT_EQ(Seen(HitsOfPieces(log, 5000)), (std::vector<SeenHit>{{"xp", 1}}));
}

TEST(LogScanner, ALongLineTakesOneWindowPlace) {
  const std::string log = Lines({"a.wmv.bin", std::string(3 * LogScanner::kSegmentBytes, 'x')}) +
                          Filler(13) + "Crash!!!\n";
  EXPECT_EQ(Shown(HitsOfBuffer(log)), std::vector<std::wstring>{kVideo});
}

// ---- opening and reading the log -----------------------------------------------------------

TEST(LogPath, AppendsTheSuffixToTheDirectoryAsItIs) {
  EXPECT_EQ(diagnose::LogPath(TAVRIN_NATIVE("/games/Tavrin")),
            TAVRIN_NATIVE("/games/Tavrin/Tavrin_Data/output_log.txt"));
  // A directory that already ends in a slash gives two in a row: the suffix is appended without
  // tidying the path.
  EXPECT_EQ(diagnose::LogPath(TAVRIN_NATIVE("/games/Tavrin/")),
            TAVRIN_NATIVE("/games/Tavrin//Tavrin_Data/output_log.txt"));
}

TEST(ScanLog, ScansTheLogBelowAGameDirectory) {
  TempTree tree;
  tree.Write("Tavrin_Data/output_log.txt", "x\r\nRenderer: Intel(R)\r\n");
  std::vector<Hit> hits;
  const ScanResult result = diagnose::ScanLog(diagnose::LogPath(platform::FromUtf8(tree.root())),
                                              [&](const Hit& hit) { hits.push_back(hit); });
  EXPECT_TRUE(result.opened);
  EXPECT_FALSE(result.read_error);
  EXPECT_EQ(Seen(hits), (std::vector<SeenHit>{{"graphics", 2}}));
}

TEST(ScanLog, ALogThatCannotBeOpenedIsNotScanned) {
  TempTree tree;
  tree.MakeDir("no_log/Tavrin_Data");
  tree.MakeDir("log_is_a_directory/Tavrin_Data/output_log.txt");
  // The three cases are a data directory without a log, a directory standing where the log should
  // be, and a game directory that does not exist.
  for (const char* directory : {"no_log", "log_is_a_directory", "absent"}) {
    bool called = false;
    const ScanResult result =
        diagnose::ScanLog(diagnose::LogPath(platform::FromUtf8(tree.Path(directory))),
                          [&](const Hit&) { called = true; });
    EXPECT_FALSE(result.opened) << directory;
    EXPECT_FALSE(result.found) << directory;
    // Only a nonzero code is asked for, since the three causes need not give the same one.
    EXPECT_NE(result.error.code(), 0) << directory;
    EXPECT_FALSE(called) << directory;
  }
}

// A read that fails part way ends the scan: complete lines before it count, the unfinished
// line does not.
TEST(ScanStream, AReadErrorKeepsTheLinesBeforeIt) {
  FaultsReset reset;
  const std::string log = "Intel\n" + std::string(archive::kReadChunkBytes - 30, 'x') +
                          "\nIsXP == True and the line goes on\nIsWin32 == True\n";
  // The XP marker arrives in the first read, but its line ends only in the second.
  const std::size_t xp = log.find("IsXP");
  ASSERT_LT(xp + 12, archive::kReadChunkBytes);
  ASSERT_GT(log.find('\n', xp), archive::kReadChunkBytes);
  int reads = 0;
  platform::Faults().fail_read = [&](platform::ErrorCode* error) {
    if (++reads < 2) return false;
    *error = EIO;
    return true;
  };
  TempTree dir;
  platform::File file = LogFile(dir, log);
  ASSERT_TRUE(file.is_open());
  std::vector<Hit> hits;
  const ScanResult result =
      diagnose::ScanStream(file, [&](const Hit& hit) { hits.push_back(hit); });
  EXPECT_TRUE(result.read_error);
  EXPECT_EQ(result.error.code(), EIO);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.lines, 2u);
  EXPECT_EQ(Seen(hits), (std::vector<SeenHit>{{"graphics", 1}}));
}

}  // namespace
