// The one reader of crash logs under both diagnoses: the text of each line, the markers found in
// it, bounded memory whatever the log, and the loop that feeds it a file.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_source.h"
#include "diagnose/copied_text.h"
#include "diagnose/log_markers.h"
#include "diagnose/log_text.h"
#include "platform/platform.h"

namespace diagnose {

// The markers of kLogMarkers that signal one of a set of signs, indexed for a fast search: each
// position's two bytes are looked up first, and only where they begin some marker are the
// markers compared, first by their leading eight bytes in one load. A line thus costs about one
// table look-up per byte whatever the number of markers. Build one per diagnosis and keep it.
class MarkerSearch {
 public:
  explicit MarkerSearch(const Signs& signs);

  // Sets, in *found, the sign of every marker that lies wholly inside text. The kSlackBytes bytes
  // after text must be readable (their value does not matter). Markers over two lines are not
  // looked for here: see SearchBreak.
  void Search(std::string_view text, Signs* found) const;

  // Sets, in *found, the sign of every two-line marker whose first part ends previous_end (the end
  // of one line, without the carriage return before its line feed) and whose second part begins
  // next_start (the start of the line after it).
  void SearchBreak(std::string_view previous_end, std::string_view next_start, Signs* found) const;

  // Whether any two-line marker is looked for: only then need a reader keep line ends and starts.
  bool HasTwoLineMarkers() const { return !m_twoLine.empty(); }
  // Whether a line whose text ends with this byte (a carriage return aside) may end the first
  // part of a two-line marker: most lines' ends need not be kept at all.
  bool MayEndFirstPart(char last) const {
    return m_endsFirstPart[static_cast<unsigned char>(last)];
  }

  static constexpr std::size_t kSlackBytes = 8;
  // Bytes of a line's end and start kept for two-line markers; each part is shorter.
  static constexpr std::size_t kBreakBytes = 32;

 private:
  struct Candidate {
    std::uint64_t prefix;  // the marker's first (up to) eight bytes as one number
    std::uint64_t mask;    // which bytes of a load the prefix covers
    std::string_view text;
    std::size_t bit;
  };

  std::array<std::uint8_t, 65536> m_pairStartsMarker{};
  struct TwoLine {
    std::string_view before;  // ends a line
    std::string_view after;   // begins the next
    std::size_t bit;
  };

  std::array<std::vector<Candidate>, 256> m_byFirstByte;
  std::vector<TwoLine> m_twoLine;
  std::array<bool, 256> m_endsFirstPart{};
  std::size_t m_shortest = 0;
};

// How a reader turns a log's bytes into the text of its lines.
enum class LogText {
  kRawBytes,  // each byte one character, nothing decoded; a NUL ends its line's text
  kDecoded,   // decoded by LogTextDecoder; NUL bytes (left by a crash or a power cut) are dropped
              // and the text either side of them kept; what a copy added is undone
              // (CopiedTextCleaner: a mod loader's prefix, a web page's entities)
};

// One line of a log, as the reader hands it on.
struct LogLine {
  std::uint64_t number = 0;                // 1-based
  Signs signs;                             // the signs of the markers anywhere in its text
  std::bitset<kRecentLines> recent_video;  // bit i: the line i+1 lines back named a video file
  std::string_view head;                   // the first head_bytes of its text
};

// Receives each line of a log, in order, as soon as it is complete.
class LineSink {
 public:
  virtual void OnLine(const LogLine& line) = 0;

 protected:
  ~LineSink() = default;
};

// Reads a log fed in pieces of any size and hands each line to a sink. A line ends at a line
// feed; the last line counts even without a line break; a line of only a carriage return or a
// NUL still counts. A carriage return needs no handling: no marker holds one, so one before the
// line feed can neither make nor break a match.
//
// Every line is searched whole for every marker, however long, yet a line is never held whole:
// its text passes through a segment of kSegmentBytes; a full segment is searched and its last
// (longest marker - 1) bytes move to its front ahead of the next bytes. Consecutive segments thus
// overlap by one byte less than the longest marker, so every occurrence of every marker lies
// wholly inside one segment and none can be missed. Of earlier lines one bit each is kept for
// the last kRecentLines: whether it named a video file; and of the line before, its last
// MarkerSearch::kBreakBytes, so that a message the engine wrapped over two lines is found on the
// second. A reader holds its segment, head_bytes of the current line, the start and end of a line
// and a few counters; a decoded log adds what CopiedTextCleaner holds (at most 96 bytes), a UTF-16
// one the text of one 64 KiB piece at a time (at most 96 KiB).
class LogLineReader {
 public:
  // Bytes of line text held at most; far above any real log line, so most lines are searched once.
  static constexpr std::size_t kSegmentBytes = 4096;

  // search and sink must outlive the reader.
  LogLineReader(LogText text, const MarkerSearch& search, std::size_t head_bytes, LineSink& sink);

  // Reads the next bytes; every line completed by them goes to the sink.
  void Feed(std::string_view bytes);
  // The log has ended: hands on a last line without a line break. Later calls do nothing.
  void Finish();

  std::uint64_t lines() const { return m_lines; }
  std::uint64_t bytes() const { return m_bytes; }  // bytes fed, as stored
  LogEncoding encoding() const { return m_decoder.encoding(); }

 private:
  void SplitLines(std::string_view text);
  void AddLineText(std::string_view text);
  void KeepText(std::string_view text);
  void AddToSegment(std::string_view text);
  void KeepLineStart(std::string_view text);
  std::string_view LineStart() const;
  void SearchLineBreak();
  void EndLine();

  LogText m_text;
  const MarkerSearch& m_search;
  std::size_t m_headBytes;
  LineSink& m_sink;
  LogTextDecoder m_decoder;
  CopiedTextCleaner m_cleaner;  // LogText::kDecoded only
  std::string m_decoded;        // the current piece after decoding, reused
  std::array<char, kSegmentBytes + MarkerSearch::kSlackBytes> m_segment{};
  std::size_t m_segmentSize = 0;
  std::string m_head;
  // For two-line markers: the start of the current line (unless the head holds it) and the end of
  // the one before (when it may end a first part).
  bool m_keepLineStart = false;
  std::array<char, MarkerSearch::kBreakBytes> m_lineStart{};
  std::size_t m_lineStartSize = 0;
  std::array<char, MarkerSearch::kBreakBytes> m_previousEnd{};
  std::size_t m_previousEndSize = 0;
  Signs m_signs;
  std::bitset<kRecentLines> m_recentVideo;
  bool m_lineStarted = false;  // the current line holds at least one byte
  bool m_textEnded = false;    // a NUL ended the current line's text (LogText::kRawBytes)
  bool m_finished = false;
  std::uint64_t m_lines = 0;
  std::uint64_t m_bytes = 0;
};

// How reading a log from a file went.
struct LogRead {
  bool opened = false;      // false: the log could not be opened, nothing was read
  bool read_error = false;  // a read failed part way; the lines before it were read
  platform::Error error;    // why, naming the log, when !opened or read_error
};

// The game's run log below a game directory: "/Tavrin_Data/output_log.txt" appended as is, no
// separator added or removed.
platform::NativePath LogPath(const platform::NativePath& game_directory);

// Feeds a byte source to its end to reader in chunks of archive::kReadChunkBytes, then finishes it.
// On a read error the unfinished line is not handed on.
LogRead ReadLogBytes(archive::ByteSource& bytes, LogLineReader& reader);

// Feeds an open file from its position to its end (a file, a pipe, standard input) to reader in
// chunks of archive::kReadChunkBytes, then finishes it; the caller keeps the file. On a read error
// the unfinished line is not handed on.
LogRead ReadLogStream(platform::File& file, LogLineReader& reader);

// Opens the log so that the game may keep writing it, reads it as ReadLogStream does and closes it.
LogRead ReadLogFile(const platform::NativePath& log_path, LogLineReader& reader);

}  // namespace diagnose
