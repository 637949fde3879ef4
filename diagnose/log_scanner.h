// The crash-log rules and a scanner that applies them to the game's run log, from any byte source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "diagnose/finding.h"
#include "diagnose/log_markers.h"
#include "diagnose/log_reader.h"
#include "diagnose/log_sources.h"
#include "platform/platform.h"

namespace diagnose {

// What a rule needs besides its sign in the current line.
enum class Condition {
  kNone,                 // the sign alone: one advice
  kEachRecentVideoLine,  // one advice per line among the 15 before it that names a video file
};

// One row of the rule table.
struct Rule {
  Sign sign;  // what the line must hold a marker of (kLogMarkers)
  Condition condition;
  const char* id;   // stable name for scripts: "xp", "win32", "patch", "graphics", "video"
  Finding finding;  // what a hit calls for
};

// The rules in the order they are tested on every line.
inline constexpr std::array<Rule, 5> kRules = {{
    {Sign::kXp, Condition::kNone, "xp", Finding::kXp},
    {Sign::kWin32, Condition::kNone, "win32", Finding::kWin32},
    {Sign::kPatchFailed, Condition::kNone, "patch", Finding::kPatch},
    {Sign::kIntel, Condition::kNone, "graphics", Finding::kIntegratedGpu},
    {Sign::kCrash, Condition::kEachRecentVideoLine, "video", Finding::kVideo},
}};

// One advice raised by a line.
struct Hit {
  const Rule* rule = nullptr;
  std::uint64_t line = 0;  // 1-based number of the line that raised it
};

// Called once per hit, while the scan waits: the GUI shows a modal box here.
using HitHandler = std::function<void(const Hit& hit)>;

// Applies the rules to a log fed in pieces of any size, read by a LogLineReader as raw bytes:
// each byte is one character (nothing is decoded), a line ends at a line feed, a NUL ends the
// line's text, and the last line counts even without a line break. Every line is tested whole,
// however long, in the reader's bounded memory: its segment of kSegmentBytes and a few flags;
// ScanStream adds its read chunk of archive::kReadChunkBytes.
class LogScanner : private LineSink {
 public:
  static constexpr std::size_t kSegmentBytes = LogLineReader::kSegmentBytes;

  explicit LogScanner(HitHandler on_hit);
  LogScanner(const LogScanner&) = delete;
  LogScanner& operator=(const LogScanner&) = delete;

  // Scans the next bytes of the log; hits of every line completed here are reported, in line
  // order and, within a line, in rule order.
  void Feed(std::string_view bytes) { m_reader.Feed(bytes); }
  // The log has ended: tests a last line that has no line break. Call once, after the last Feed.
  void Finish() { m_reader.Finish(); }

  // Lines tested so far.
  std::uint64_t lines() const { return m_reader.lines(); }
  // Whether any hit has been reported.
  bool found() const { return m_found; }
  // The reader beneath, for ReadLogStream and ReadLogFile.
  LogLineReader& reader() { return m_reader; }

 private:
  void OnLine(const LogLine& line) override;

  HitHandler m_onHit;
  bool m_found = false;
  LogLineReader m_reader;
};

struct ScanResult : LogRead {
  bool found = false;       // at least one hit was reported
  std::uint64_t lines = 0;  // lines tested
};

// Scans a whole log held in memory.
ScanResult ScanBuffer(std::string_view bytes, const HitHandler& on_hit);

// Scans an open file from its position to its end; the caller keeps it. On a read error the
// unfinished line is not tested.
ScanResult ScanStream(platform::File& file, const HitHandler& on_hit);

// Opens the log so that the game may keep writing it, scans it and closes it.
ScanResult ScanLog(const platform::NativePath& log_path, const HitHandler& on_hit);

// Scans a log's bytes to their end (OpenLogSource's, decompressed).
ScanResult ScanBytes(archive::ByteSource& bytes, const HitHandler& on_hit);

}  // namespace diagnose
