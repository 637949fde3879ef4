// The crash-log analysis on small logs: each rule's condition, counting, the crash verdict, line
// splitting, long lines, pieces of any size, and reading a log from a file.
#include "diagnose/analysis.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/temp_tree.h"

namespace {

using diagnose::Analysis;
using diagnose::LogAnalyser;

// The three parts of a finding that the tests compare, copied out of the analysis so that expected
// lists can be written as plain braces.
struct Seen {
  std::string id;
  std::uint64_t line;
  std::uint64_t count;
  // Needed for comparing whole vectors with EXPECT_EQ.
  bool operator==(const Seen& o) const { return id == o.id && line == o.line && count == o.count; }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << s.id << "@" << s.line << "x" << s.count;
}

std::vector<Seen> Findings(const Analysis& analysis) {
  std::vector<Seen> seen;
  for (const diagnose::FindingReport& f : analysis.findings) {
    seen.push_back({f.rule->id, f.line, f.count});
  }
  return seen;
}

// Ends each line with a break, the last included. Cases about a last line without one, or about CR
// LF, write their text out instead.
std::string Lines(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line + "\n";
  return log;
}

std::string Filler(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

std::string Repeat(const std::string& line, int times) {
  std::string log;
  for (int i = 0; i < times; ++i) log += line + "\n";
  return log;
}

// Feeds the log in pieces of the given size, then closes it: Finish comes before Result so that a
// last line without a break is counted too. substr shortens the last piece by itself. `piece` must
// not be 0, or the loop would never advance.
Analysis InPieces(const std::string& log, std::size_t piece) {
  LogAnalyser analyser;
  for (std::size_t at = 0; at < log.size(); at += piece) {
    analyser.Feed(std::string_view(log).substr(at, piece));
  }
  analyser.Finish();
  return analyser.Result();
}

// Has to be the end of its line for the two-line message to be recognised; alone it is an ordinary
// shortage of memory.
const std::string kOom = "Could not allocate memory: System out of memory!";
// The size is 2^64 - 1, the largest a 64-bit count can hold, which no machine could supply.
const std::string kImpossible =
    "Trying to allocate: 18446744073709551615B with 16 alignment. MemoryLabel: TempOverflow";
// The two literals join into one line, and the doubled backslash is a single one in the log, so
// the path mixes both kinds of separator.
const std::string kPluginFailed =
    "Plugins: Failed to load 'C:/G/G_Data/Plugins\\x86_64/a.dll' because one or more of its "
    "dependencies could not be loaded.";

// One small log and all the findings it must give. Two tests share the table, so a new case is
// tried whole and in pieces.
struct RuleCase {
  const char* name;
  // A std::string and not a C string, since some logs contain NUL bytes.
  std::string log;
  // The complete list in order, so an empty one says that nothing at all may be reported. The line
  // is that of the first match, or for a video the line of the crash.
  std::vector<Seen> findings;
};

const std::vector<RuleCase>& RuleCases() {
  static const std::vector<RuleCase> cases = {
      {"empty log", "", {}},
      {"classic markers, each once however often",
       Lines({"IsXP == True", "IsWin32 == True", "x", "IsXP == True IsWin32 == True"}),
       {{"xp", 1, 2}, {"win32", 2, 2}}},
      {"near misses of the classic markers",
       Lines({"IsXP == False", "isxp == true", "Crash!!"}),
       {}},
      {"a Linux player's Vulkan device is the GPU it rendered on",
       Lines({"Vulkan renderer=[Intel(R) HD Graphics 630 (KBL GT2)] id=[591b]"}),
       {{"integrated-gpu", 1, 1}}},
      // Lines behind what a copy added: a mod loader's prefix, a web page's entities.
      {"a Direct3D block behind a mod loader's prefix",
       Lines({"[17:57:44.961] [UNITY] Direct3D:",
              "[17:57:44.961] [UNITY]     Renderer: Intel(R) HD Graphics 620 (ID=0x5916)"}),
       {{"integrated-gpu", 2, 1}}},
      {"a two-line message behind the prefix",
       Lines({"[17:57:44.961] [UNITY] " + kOom, "[17:57:44.962] [UNITY] " + kImpossible}),
       {{"impossible-allocation", 2, 1}}},
      {"a mod's own tag hides no engine line",
       Lines({"[17:57:44.961] [MyMod] Direct3D:", "[17:57:44.961] [MyMod] Renderer: Intel(R) HD"}),
       {}},
      {"a crash handler's line copied from a web page",
       Lines({"Caught&nbsp;fatal&nbsp;signal&nbsp;-&nbsp;signo:11&nbsp;code:1"}),
       {{"crash", 1, 1}}},
      {"a renderer block copied from a web page",
       Lines(
           {"Direct3D:", "&nbsp;&nbsp;&nbsp;&nbsp;Renderer:&nbsp;Intel(R)&nbsp;UHD&nbsp;Graphics"}),
       {{"integrated-gpu", 2, 1}}},
      {"quotes copied as entities",
       Lines({"There should be &#39;G_Data&#39; folder next to the executable"}),
       {{"missing-data-folder", 1, 1}}},
      {"Intel in text is no finding",
       Lines({"CPU: Intel(R) Core(TM) i5-8400", "Intelligence"}),
       {}},
      {"video 15 lines above the crash",
       Lines({"a.wmv.bin"}) + Filler(14) + "Crash!!!\n",
       {{"video", 16, 1}}},
      {"video 16 lines above the crash: a crash no finding explains",
       Lines({"a.wmv.bin"}) + Filler(15) + "Crash!!!\n",
       {{"crash", 17, 1}}},
      {"video and crash on one line", Lines({"a.wmv.bin Crash!!!"}), {{"crash", 1, 1}}},
      {"out of memory explains the crash", Lines({kOom, "Crash!!!"}), {{"out-of-memory", 1, 1}}},
      {"D3D out-of-memory code",
       Lines({"d3d11: failed [D3D error was 8007000e]"}),
       {{"out-of-memory", 1, 1}}},
      {"device removed explains the crash",
       Lines({"x", "error 0x887a0005", "DXGI_ERROR_DEVICE_REMOVED", "Crash!!!"}),
       {{"device-removed", 2, 2}}},
      {"a device created is no device removed",
       Lines({"D3D11 device created for Microsoft Media Foundation video decoding."}),
       {}},
      {"started outside its folder",
       Lines({"There should be 'Tavrin_Data' folder next to the executable"}),
       {{"missing-data-folder", 1, 1}}},
      {"the message wrapped after the folder's name",
       Lines({"There should be 'EarthRoyale_Data'", "folder next to the executable"}),
       {{"missing-data-folder", 2, 1}}},
      {"the wrapped message with CR LF line ends",
       "There should be 'EarthRoyale_Data'\r\nfolder next to the executable\r\n",
       {{"missing-data-folder", 2, 1}}},
      {"the wrap's second part must begin the next line",
       Lines({"There should be 'EarthRoyale_Data'", " a folder next to the executable"}),
       {}},
      {"a missing plugin explains the crash",
       Lines({"DllNotFoundException: steam_api64", "Crash!!!"}),
       {{"missing-plugin", 1, 1}}},
      {"Mono's fallback handler is no missing plugin",
       Lines({"Fallback handler could not load library C:/G/G_Data/Mono/data-0000.dll"}),
       {}},
      {"a missing script does not explain the crash",
       Lines({"The referenced script on this Behaviour is missing!", "Crash!!!", "Crash!!!"}),
       {{"missing-script", 1, 1}, {"crash", 2, 2}}},
      {"99 exceptions are no storm", Repeat("NullReferenceException: Object reference", 99), {}},
      {"100 exceptions are a storm",
       Repeat("NullReferenceException: Object reference", 100),
       {{"exception-storm", 1, 100}}},
      {"NUL bytes are dropped, not line ends",
       Lines({std::string("Cra\0\0sh!!!", 10), std::string("\0\0IsXP == True", 14)}),
       {{"xp", 2, 1}, {"crash", 1, 1}}},
      {"a last line without a break counts", "x\nCrash!!!", {{"crash", 2, 1}}},
      {"CR LF line ends", "IsXP == True\r\n\r\nCrash!!!\r\n", {{"xp", 1, 1}, {"crash", 3, 1}}},
      {"a lone carriage return is text", Lines({"Cra\rsh!!!"}), {}},
      // Linux and macOS players' crash handlers.
      {"a caught fatal signal is a crash",
       Lines({"Caught fatal signal - signo:11 code:1 errno:0 addr:0x13",
              "Obtained 26 stack frames.", "#0  0x007fa69e361980 in funlockfile"}),
       {{"crash", 1, 1}}},
      {"a received signal is a crash",
       Lines({"Received signal SIGSEGV (11) - code:1 errno:0 addr:(nil)"}),
       {{"crash", 1, 1}}},
      {"Mono's handler caught a signal in native code",
       Lines({"=================================================================",
              "Got a SIGABRT while executing native code. This usually indicates",
              "a fatal error in the mono runtime or one of the native libraries "}),
       {{"crash", 2, 1}}},
      {"an older engine's unhandled NULL exception",
       Lines({"Thread (nil) may have been prematurely finalized",
              "Receiving unhandled NULL exception", "#0  0x00007f93 in funlockfile"}),
       {{"crash", 2, 1}}},
      {"a managed NullReferenceException is no signal",
       Lines({"NullReferenceException: Object reference not set to an instance of an object"}),
       {}},
      {"a debugger's report is no crash handler",
       Lines({"Thread 1 \"G\" received signal SIGSEGV, Segmentation fault."}),
       {}},
      {"a video shortly before a signal crash",
       Lines({"a.wmv.bin", "Received signal SIGBUS"}),
       {{"video", 2, 1}}},
      {"out of memory explains a signal crash",
       Lines({"OutOfMemoryException", "Caught fatal signal - signo:6 code:-6"}),
       {{"out-of-memory", 1, 1}}},
      // The out-of-memory message and, on the next line, the size it asked for.
      {"an impossible size is the program's fault, not a shortage",
       Lines({kOom, kImpossible, "Crash!!!"}),
       {{"impossible-allocation", 2, 1}}},
      {"a large but possible size is a shortage",
       Lines({kOom, "Trying to allocate: 1099511627776B with 16 alignment."}),
       {{"out-of-memory", 1, 1}}},
      {"a size past 64 bits is impossible",
       Lines({kOom, "Trying to allocate: 184467440737095516150B with 16 alignment."}),
       {{"impossible-allocation", 2, 1}}},
      {"CR LF line ends around the message",
       kOom + "\r\n" + kImpossible + "\r\n",
       {{"impossible-allocation", 2, 1}}},
      {"the size on the message's own line is no two-line message",
       Lines({kOom + " " + kImpossible}),
       {{"out-of-memory", 1, 1}}},
      {"the size must come on the very next line",
       Lines({kOom, "", kImpossible}),
       {{"out-of-memory", 1, 1}}},
      {"the size without its message is nothing", Lines({"x", kImpossible}), {}},
      {"a shortage and an impossible size in one log",
       Lines({kOom, "Trying to allocate: 67108864B with 16 alignment.", kOom, kImpossible}),
       {{"out-of-memory", 1, 1}, {"impossible-allocation", 4, 1}}},
      {"the message as the log's last line is a shortage", kOom, {{"out-of-memory", 1, 1}}},
      // A plugin that failed to load: did the game run on?
      {"a plugin failed, then a scene loaded and the game ran on",
       Lines({kPluginFailed, "Initialize engine version: 2019.2.17f1 (441)",
              "UnloadTime: 20.011800 ms"}),
       {{"plugin-failed-game-ran", 1, 1}}},
      {"a plugin failed, a scene loaded, then a crash",
       Lines({kPluginFailed, "UnloadTime: 1.038800 ms", "Crash!!!"}),
       {{"missing-plugin", 1, 1}}},
      // An older engine's message without "Plugins: ", the system's text breaking its line.
      {"the error text wrapped to a line holding only its end",
       Lines({"Failed to load 'Assets/Plugins/x86/a.dll' with error 'Impossibile trovare il "
              "modulo specificato.",
              "'.", "Crash!!!"}),
       {{"missing-plugin", 2, 1}}},
      {"the wrapped end with CR LF and blanks",
       "Failed to load 'a.dll' with error 'Le module sp\xC3\xA9"
       "cifi\xC3\xA9 est introuvable.\r\n"
       " '. \r\nUnloadTime: 1.2 ms\r\n",
       {{"plugin-failed-game-ran", 2, 1}}},
      {"the end must come on the very next line",
       Lines({"Failed to load 'a.dll' with error 'Could not find the specified module.", "", "'."}),
       {}},
      {"a line holding more than the end is no failure",
       Lines({"Failed to load 'a.dll' with error 'Could not find the specified module.",
              "'. and more"}),
       {}},
      {"a lone end without the message before it is nothing", Lines({"x", "'."}), {}},
      {"a plugin failed after the last scene loaded",
       Lines({"UnloadTime: 1.038800 ms", "DllNotFoundException: steam_api64"}),
       {{"missing-plugin", 2, 1}}},
      {"the last failure decides",
       Lines({kPluginFailed, "UnloadTime: 1.038800 ms", "DllNotFoundException: steam_api64"}),
       {{"missing-plugin", 1, 2}}},
      {"a crash before the failure, then a scene",
       Lines({"Caught fatal signal - signo:11", kPluginFailed, "UnloadTime: 1 ms"}),
       {{"plugin-failed-game-ran", 2, 1}, {"crash", 1, 1}}},
  };
  return cases;
}

TEST(Analysis, EachRuleOnSmallLogs) {
  for (const RuleCase& c : RuleCases()) {
    // The log goes in as one buffer here; the name tells which case failed, as the loop goes on
    // after a mismatch.
    EXPECT_EQ(Findings(diagnose::AnalyseBuffer(c.log)), c.findings) << c.name;
  }
}

// Compares with the result for the whole log and not with the table, so a wrong rule fails only
// the test above and this one speaks of splitting alone.
TEST(Analysis, PiecesOfAnySizeGiveTheSameResult) {
  for (const RuleCase& c : RuleCases()) {
    const Analysis whole = diagnose::AnalyseBuffer(c.log);
    // Pieces of one byte part each CR from its LF and cut through each marker; the other sizes
    // make the cuts fall at varying places.
    for (std::size_t piece : {1, 2, 7, 64}) {
      const Analysis pieces = InPieces(c.log, piece);
      EXPECT_EQ(Findings(pieces), Findings(whole)) << c.name << ", pieces of " << piece;
      // The number of lines is compared too, since a break counted twice at a cut need not change
      // a finding.
      EXPECT_EQ(pieces.lines, whole.lines) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Analysis, CountsLinesBytesAndTheFirstCrash) {
  // Four lines: the third is empty and the last has no break. The bytes are 3 + 10 + 2 + 8 = 23,
  // carriage returns and line feeds included.
  const std::string log = "a\r\nCrash!!!\r\n\r\nCrash!!!";
  const Analysis analysis = diagnose::AnalyseBuffer(log);
  EXPECT_EQ(analysis.lines, 4u);
  EXPECT_EQ(analysis.bytes, log.size());
  EXPECT_EQ(analysis.crash_line, 2u);
  // The extra parentheses keep the commas within the braces from being read as further arguments
  // of the macro.
  EXPECT_EQ(Findings(analysis), (std::vector<Seen>{{"crash", 2, 2}}));
  // Without a crash crash_line is empty, and not 0 or some other line number.
  EXPECT_FALSE(diagnose::AnalyseBuffer("a\n").crash_line);
}

// A line is held a segment at a time; a marker straddling any hand-over must be found once.
TEST(Analysis, FindsMarkersStraddlingSegmentBoundaries) {
  // Taken from the class, so the test follows the segment size if that changes. It must be more
  // than twice the longest marker, or the unsigned subtraction below wraps.
  const std::size_t segment = LogAnalyser::kSegmentBytes;
  for (const std::string& marker : {kOom, std::string("Crash!!!")}) {
    // Moves the marker one byte at a time over the boundary. "Crash!!!" has 8 bytes, so its start
    // goes from 16 bytes before the boundary to 1 byte after it: at first it lies wholly in one
    // segment, then it is cut at each of its bytes, and at last it lies wholly in the next.
    for (std::size_t start = segment - 2 * marker.size(); start < segment + 2; ++start) {
      // The 300 bytes behind the marker make the line go on, so the marker is found within a line
      // and not just at its end.
      const std::string log = std::string(start, 'x') + marker + std::string(300, 'y') + "\n";
      const std::vector<Seen> found = Findings(diagnose::AnalyseBuffer(log));
      // Ends the test if the marker was missed, before found[0] is read.
      ASSERT_EQ(found.size(), 1u) << marker << " at " << start;
      EXPECT_EQ(found[0].line, 1u) << marker << " at " << start;
    }
  }
}

// A message over two lines is read from the end of a line of any length, ended anywhere around a
// segment hand-over, and the start of the next; only a line that ends with the first part counts.
TEST(Analysis, TwoLineMessagesAfterLinesOfAnyLength) {
  const std::size_t segment = LogAnalyser::kSegmentBytes;
  // The end of the first line passes over the boundary a byte at a time, so the message's last
  // bytes are split in each possible way between two segments.
  for (std::size_t before = segment - 2 * kOom.size(); before < segment + 2; ++before) {
    const std::string line = std::string(before, 'x') + kOom;
    EXPECT_EQ(Findings(diagnose::AnalyseBuffer(Lines({line, kImpossible}))),
              (std::vector<Seen>{{"impossible-allocation", 2, 1}}))
        << "a line of " << line.size();
    EXPECT_EQ(Findings(diagnose::AnalyseBuffer(Lines({line + "y", kImpossible}))),
              (std::vector<Seen>{{"out-of-memory", 1, 1}}))
        << "a line of " << line.size() << " and one more byte";
  }
  // The same with more than 1 MiB in front of the message, so that many segments pass before the
  // line ends.
  EXPECT_EQ(
      Findings(diagnose::AnalyseBuffer(Lines({std::string(1 << 20, 'x') + kOom, kImpossible}))),
      (std::vector<Seen>{{"impossible-allocation", 2, 1}}));
}

// A log with no line break is one line, searched whole; its facts come from its start only.
TEST(Analysis, OneMebibyteLineWithTheMarkerAtItsEnd) {
  // Has a fact at the start and a marker at the very end, to show that both ends of one huge line
  // are read.
  const std::string log = "Initialize engine version: 1.2.3 " + std::string(1 << 20, 'x') + kOom;
  // Pieces of 5000 bytes make over 200 calls with no line break in any, so the analyser has to
  // carry the line on from call to call.
  const Analysis analysis = InPieces(log, 5000);
  // No break ever ends this line; it is counted when the log is finished.
  EXPECT_EQ(analysis.lines, 1u);
  EXPECT_EQ(Findings(analysis), (std::vector<Seen>{{"out-of-memory", 1, 1}}));
  // The version stops at the space, so none of the filler behind it is taken in.
  EXPECT_EQ(analysis.system.engine, "1.2.3");
}

TEST(Analysis, Utf16LogsAreReadAsText) {
  const std::string text = "IsXP == True\r\nCrash!!!\r\n";
  // Each log begins with its byte order mark: FF FE for low byte first, FE FF for high byte first.
  std::string le = "\xFF\xFE";
  std::string be = "\xFE\xFF";
  for (char c : text) {
    // The text is plain ASCII, so each character becomes one 16-bit unit whose high byte is zero.
    // That zero comes second here and first in the other log.
    le += std::string{c, '\0'};
    be += std::string{'\0', c};
  }
  for (const std::string& log : {le, be}) {
    EXPECT_EQ(Findings(diagnose::AnalyseBuffer(log)),
              (std::vector<Seen>{{"xp", 1, 1}, {"crash", 2, 1}}));
  }
}

// ---- the machine's facts ---------------------------------------------------------------------

struct FactCase {
  // A log and the three facts to be read from it; an empty optional says that the fact must stay
  // unknown.
  const char* name;
  std::string log;
  std::optional<std::string> gpu;
  std::optional<std::string> os;
  // 32 or 64, when the log tells.
  std::optional<int> bits;
};

TEST(SystemFacts, ReadFromTheirLines) {
  const std::vector<FactCase> cases = {
      {"renderer in a Direct3D block", Lines({"Direct3D:", "    Renderer: X GPU (ID=0x1)"}),
       "X GPU", std::nullopt, std::nullopt},
      {"a renderer line outside any block is not the GPU", Lines({"Renderer: not a GPU"}),
       std::nullopt, std::nullopt, std::nullopt},
      {"a block ends after its lines",
       Lines({"OpenGL:", "a", "b", "c", "d", "e", "f", "g", "h", "Renderer: late"}), std::nullopt,
       std::nullopt, std::nullopt},
      {"the last renderer reported is the one kept",
       Lines({"Direct3D:", "Renderer: first", "OpenGL:", "Renderer: fallback"}), "fallback",
       std::nullopt, std::nullopt},
      {"GL_RENDERER anywhere in a line", Lines({"INFO: GL_RENDERER = Mesa Intel(R) HD 530"}),
       "Mesa Intel(R) HD 530", std::nullopt, std::nullopt},
      {"Unity's quoted OS line",
       Lines({"OS: 'Windows 11  (10.0.22631) 64bit Professional' Language: 'en'"}), std::nullopt,
       "Windows 11  (10.0.22631) 64bit Professional", 64},
      {"an OS line beats the crash handler's",
       Lines({"OS: Windows 7  (6.1.0) 32bit", "OS-Version: 6.1.7601 (Service Pack 1) 0x100-0x1"}),
       std::nullopt, "Windows 7  (6.1.0) 32bit", 32},
      {"the crash handler's OS version alone, its empty service pack left out",
       Lines({"OS-Version: 10.0.17134 () 0x300-0x1"}), std::nullopt, "10.0.17134", std::nullopt},
      {"an empty part of an OS line left out", Lines({"OS: 'Windows 10 () 64bit' Language: 'en'"}),
       std::nullopt, "Windows 10 64bit", 64},
      {"a filled part kept as it is", Lines({"OS-Version: 6.1.7601 (Service Pack 1) 0x100-0x1"}),
       std::nullopt, "6.1.7601 (Service Pack 1)", std::nullopt},
      {"an OS line that names nothing keeps the earlier one",
       Lines({"OS: Windows 7  (6.1.0) 32bit", "OS: ''"}), std::nullopt, "Windows 7  (6.1.0) 32bit",
       32},
      {"IsWin32 says 32 bits", Lines({"IsWin32 == True"}), std::nullopt, std::nullopt, 32},
      {"a 64-bit module address",
       Lines({"C:\\G\\G.exe:G.exe (00007FF7D57B0000), size: 667648 (result: 0)"}), std::nullopt,
       std::nullopt, 64},
      // A Linux player's Vulkan device, with no renderer block (a real line of another game's
      // Player.log).
      {"the Vulkan device's bracketed name",
       Lines({"Vulkan vendor=[Intel] id=[8086]",
              "Vulkan renderer=[Intel(R) HD Graphics 630 (KBL GT2)] id=[591b]"}),
       "Intel(R) HD Graphics 630 (KBL GT2)", std::nullopt, std::nullopt},
      {"a Vulkan renderer line cut before its bracket closes names nothing",
       Lines({"Vulkan renderer=[Intel(R) HD Gr"}), std::nullopt, std::nullopt, std::nullopt},
      {"an empty Vulkan renderer keeps the earlier GPU",
       Lines({"Direct3D:", "Renderer: X GPU", "Vulkan renderer=[] id=[0]"}), "X GPU", std::nullopt,
       std::nullopt},
      // Only a 64-bit process loads a 64-bit driver or runtime.
      {"a 64-bit Direct3D 9 driver",
       Lines({"Direct3D:", "    Version:  Direct3D 9.0c [igdumd64.dll 9.17.10.2867]"}),
       std::nullopt, std::nullopt, 64},
      {"a 64-bit driver in a crash handler's stack",
       Lines({"0x000007FEEE62A3D1 (igdumd64) OpenAdapter"}), std::nullopt, std::nullopt, 64},
      {"a 32-bit Direct3D 9 driver says nothing",
       Lines({"    Version:  Direct3D 9.0c [igdumd32.dll 9.17.10.2867]"}), std::nullopt,
       std::nullopt, std::nullopt},
      {"the player's 64-bit Mono runtime in a path",
       Lines({"\t/home/j/g/patcher_Data/Mono/x86_64/libmono.so(+0x98a23) [0x7f7b9ab37a23]"}),
       std::nullopt, std::nullopt, 64},
      {"an OS line's 32 bits beat a 64-bit driver named before it",
       Lines({"Version:  Direct3D 9.0c [aticfx64.dll 8.17.10.1129]", "OS: Windows 7 32bit"}),
       std::nullopt, "Windows 7 32bit", 32},
      {"a 32-bit module address says nothing",
       Lines({"C:\\G\\G.exe:G.exe (00400000), size: 667648 (result: 0)"}), std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const FactCase& c : cases) {
    const diagnose::SystemFacts facts = diagnose::AnalyseBuffer(c.log).system;
    EXPECT_EQ(facts.gpu, c.gpu) << c.name;
    EXPECT_EQ(facts.os, c.os) << c.name;
    EXPECT_EQ(facts.bits, c.bits) << c.name;
  }
}

// GPU names as real reports give them (Intel's support tool, DxDiag, Unity and Mesa logs).
TEST(SystemFacts, JudgesTheGpuByVendorAndName) {
  using diagnose::GpuVendor;
  struct Gpu {
    const char* name;
    // The vendor as the log reports it, or empty when the name alone has to be enough.
    const char* vendor_line;
    GpuVendor vendor;
    // true for a GPU built into the processor, false for a separate card, and empty when the name
    // does not allow a judgement.
    std::optional<bool> integrated;
  };
  // Small differences in the name decide: "Arc(TM) Graphics" without a model is integrated but
  // "Arc(TM) A770" is a card, and "Radeon 780M" is integrated but "Radeon RX 6800M" is not, though
  // both end in M. "GeForce GTX 1050" does not contain the vendor's name, and software renderers
  // belong to no GPU vendor, so nothing is said about them.
  const Gpu gpus[] = {
      {"Intel(R) UHD Graphics 630", "", GpuVendor::kIntel, true},
      {"Intel(R) HD Graphics 4000", "Intel", GpuVendor::kIntel, true},
      {"Intel(R) Iris(R) Xe Graphics", "", GpuVendor::kIntel, true},
      {"Intel(R) Arc(TM) Graphics", "", GpuVendor::kIntel, true},  // Core Ultra's own GPU
      {"Intel(R) Arc(TM) A770 Graphics", "", GpuVendor::kIntel, false},
      {"Intel(R) Arc(TM) A750 Graphics", "", GpuVendor::kIntel, false},
      {"Intel(R) Arc(TM) B580 Graphics", "", GpuVendor::kIntel, false},
      {"Intel(R) Arc(TM) Pro B60 Graphics", "", GpuVendor::kIntel, false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", GpuVendor::kIntel, true},
      {"NVIDIA GeForce RTX 3060 Laptop GPU", "", GpuVendor::kNvidia, false},
      {"GeForce GTX 1050/PCIe/SSE2", "NVIDIA Corporation", GpuVendor::kNvidia, false},
      {"Radeon RX 570 Series", "", GpuVendor::kAmd, false},
      {"AMD Radeon(TM) Graphics", "", GpuVendor::kAmd, true},
      {"AMD Radeon(TM) Vega 8 Graphics", "", GpuVendor::kAmd, true},
      {"AMD Radeon 780M", "", GpuVendor::kAmd, true},
      {"AMD Radeon RX 6800M", "", GpuVendor::kAmd, false},
      {"GDI Generic", "Microsoft Corporation", GpuVendor::kOther, std::nullopt},
      {"llvmpipe (LLVM 10.0.0, 256 bits)", "VMware, Inc.", GpuVendor::kOther, std::nullopt},
  };
  for (const Gpu& gpu : gpus) {
    const GpuVendor vendor = diagnose::VendorOf(gpu.name, gpu.vendor_line);
    EXPECT_EQ(vendor, gpu.vendor) << gpu.name;
    // Gets the vendor found above and not the expected one, so a wrong vendor can make this check
    // fail as well; look at the vendor first.
    EXPECT_EQ(diagnose::IsIntegratedGpu(vendor, gpu.name), gpu.integrated) << gpu.name;
  }
}

// ---- reading the log from a file -----------------------------------------------------------

struct FaultsReset {
  // The hooks are global to the process. Resetting them in a destructor works however the test
  // ends, a failed ASSERT included, so the tests that follow read files normally.
  ~FaultsReset() { platform::Faults() = platform::FaultHooks{}; }
};

TEST(AnalyseLog, ALogThatCannotBeOpenedIsNotRead) {
  TempTree tree;
  // A directory is there but is no log, so it must be refused in the same way as a name that does
  // not exist.
  tree.MakeDir("a_directory");
  for (const char* name : {"a_directory", "absent.log"}) {
    const diagnose::AnalysisResult result =
        diagnose::AnalyseLog(platform::FromUtf8(tree.Path(name)));
    EXPECT_FALSE(result.opened) << name;
    // The system's error is kept along with the refusal; its value differs between the two names,
    // so only its presence is checked.
    EXPECT_NE(result.error.code(), 0) << name;
    EXPECT_EQ(result.analysis.lines, 0u) << name;
  }
}

// A read that fails part way keeps the complete lines before it, and says so.
TEST(AnalyseLog, AReadErrorKeepsTheLinesBeforeIt) {
  FaultsReset reset;
  const std::string log = kOom + "\n" + std::string(archive::kReadChunkBytes, 'x') + "\nCrash!!!\n";
  int reads = 0;
  platform::Faults().fail_read = [&](platform::ErrorCode* error) {
    if (++reads < 2) return false;
    *error = EIO;
    return true;
  };
  TempTree tree;
  const diagnose::AnalysisResult result =
      diagnose::AnalyseLog(platform::FromUtf8(tree.Write("Player.log", log)));
  EXPECT_TRUE(result.opened);
  EXPECT_TRUE(result.read_error);
  EXPECT_EQ(result.error.code(), EIO);
  EXPECT_EQ(result.analysis.lines, 1u);
  EXPECT_EQ(Findings(result.analysis), (std::vector<Seen>{{"out-of-memory", 1, 1}}));
}

}  // namespace
