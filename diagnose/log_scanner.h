// The crash-log rules and a scanner that applies them to the game's run log, from any byte source.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/platform.h"

namespace diagnose {

// The advice a hit calls for; the words for each are chosen where they are shown.
enum class Advice { kXp, kWin32, kPatch, kGraphics, kVideo };

// What a rule needs besides its marker in the current line.
enum class Condition {
  kNone,                 // the marker alone: one advice
  kEachRecentVideoLine,  // one advice per line among the 15 before it that names a video file
};

// One row of the rule table.
struct Rule {
  std::string_view marker;  // exact, case-sensitive substring of one line
  Condition condition;
  const char* id;  // stable name for scripts: "xp", "win32", "patch", "graphics", "video"
  Advice advice;   // what a hit calls for
};

// The rules in the order they are tested on every line.
inline constexpr std::array<Rule, 5> kRules = {{
    {"IsXP == True", Condition::kNone, "xp", Advice::kXp},
    {"IsWin32 == True", Condition::kNone, "win32", Advice::kWin32},
    {"at Lumacraft.Tavrin.TavMain.ReStart () [0x00000] in <filename unknown>:0", Condition::kNone,
     "patch", Advice::kPatch},
    {"Intel", Condition::kNone, "graphics", Advice::kGraphics},
    {"Crash!!!", Condition::kEachRecentVideoLine, "video", Advice::kVideo},
}};

// What marks a line as naming a video file, for Condition::kEachRecentVideoLine.
inline constexpr std::string_view kVideoMarker = ".wmv.bin";
// How many lines before the current one a video file may be named.
inline constexpr std::size_t kRecentLines = 15;

// The game's run log below a game directory: "/Tavrin_Data/output_log.txt" appended as is, no
// separator added or removed.
platform::NativePath LogPath(const platform::NativePath& game_directory);

// One advice raised by a line.
struct Hit {
  const Rule* rule = nullptr;
  std::uint64_t line = 0;  // 1-based number of the line that raised it
};

// Called once per hit, while the scan waits: the GUI shows a modal box here.
using HitHandler = std::function<void(const Hit& hit)>;

// Applies the rules to a log fed in pieces of any size. Each byte is one character (nothing is
// decoded); a line ends at a line feed; a NUL ends the line's text; the last line counts even
// without a line break. Every line is tested whole, however long.
//
// Memory stays bounded whatever the log holds, even with no line break at all: a line is never
// held whole. Its text passes through a segment of kSegmentBytes; when the segment is full it is
// searched and its last (longest marker - 1) bytes move to its front ahead of the next bytes.
// Consecutive segments thus overlap by one byte less than the longest marker, so every
// occurrence of every marker lies wholly inside one segment and none can be missed. Of earlier
// lines one bit each is kept: whether it named a video file. A scanner holds kSegmentBytes and a
// few flags; ScanStream adds its read chunk of kReadChunkBytes.
class LogScanner {
 public:
  // Bytes of line text held at most; far above any real log line, so most lines are searched once.
  static constexpr std::size_t kSegmentBytes = 4096;

  explicit LogScanner(HitHandler on_hit);

  // Scans the next bytes of the log; hits of every line completed here are reported, in line
  // order and, within a line, in rule order.
  void Feed(std::string_view bytes);
  // The log has ended: tests a last line that has no line break. Call once, after the last Feed.
  void Finish();

  // Lines tested so far.
  std::uint64_t lines() const { return m_lines; }
  // Whether any hit has been reported.
  bool found() const { return m_found; }

 private:
  // Markers searched in a line: the rules' in table order, then kVideoMarker.
  static constexpr std::size_t kMarkers = kRules.size() + 1;

  void AddText(std::string_view text);
  void SearchSegment();
  void EndLine();

  HitHandler m_onHit;
  std::array<char, kSegmentBytes> m_segment{};
  std::size_t m_segmentSize = 0;
  std::bitset<kMarkers> m_lineMarkers;      // markers found in the current line so far
  bool m_lineStarted = false;               // the current line holds at least one byte
  bool m_textEnded = false;                 // a NUL ended the current line's text
  std::bitset<kRecentLines> m_recentVideo;  // bit i: the line i+1 lines back named a video file
  std::uint64_t m_lines = 0;
  bool m_found = false;
};

struct ScanResult {
  bool opened = false;            // false: the log could not be opened, nothing was scanned
  bool found = false;             // at least one hit was reported
  bool read_error = false;        // a read failed part way; the lines before it were scanned
  platform::ErrorCode error = 0;  // the system's reason when !opened or read_error
  std::uint64_t lines = 0;        // lines tested
};

// Bytes read from a stream per call.
inline constexpr std::size_t kReadChunkBytes = std::size_t{64} * 1024;

// Scans a whole log held in memory.
ScanResult ScanBuffer(std::string_view bytes, const HitHandler& on_hit);

// Scans an open file from its position to its end; the caller keeps it. On a read error the
// unfinished line is not tested.
ScanResult ScanStream(platform::File& file, const HitHandler& on_hit);

// Opens the log so that the game may keep writing it, scans it and closes it.
ScanResult ScanLog(const platform::NativePath& log_path, const HitHandler& on_hit);

}  // namespace diagnose
