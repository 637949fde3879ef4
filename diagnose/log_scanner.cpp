// The classic crash-log diagnosis: its rules applied to each line the reader hands on.
#include "diagnose/log_scanner.h"

#include <utility>

namespace diagnose {
namespace {

// The markers the rules look for: their own and the video files'.
const MarkerSearch& ClassicSearch() {
  // Built on the first call and kept until the program ends, because each scanner's reader holds a
  // reference to it.
  static const MarkerSearch search = [] {
    Signs signs;
    for (const Rule& rule : kRules) signs.set(Bit(rule.sign));
    // No rule has kVideo as its own sign, yet the crash rule counts recent_video; without this bit
    // video lines would go unnoticed and that rule would never raise a hit.
    signs.set(Bit(Sign::kVideo));
    return MarkerSearch(signs);
  }();
  return search;
}

ScanResult Result(const LogRead& read, const LogScanner& scanner) {
  return ScanResult{read, scanner.found(), scanner.lines()};
}

}  // namespace

LogScanner::LogScanner(HitHandler on_hit)
    : m_onHit(std::move(on_hit)), m_reader(LogText::kRawBytes, ClassicSearch(), 0, *this) {}

void LogScanner::OnLine(const LogLine& line) {
  for (const Rule& rule : kRules) {
    if (!line.signs[Bit(rule.sign)]) continue;
    const std::size_t advices = rule.condition == Condition::kNone ? 1 : line.recent_video.count();
    for (std::size_t k = 0; k < advices; ++k) {
      m_found = true;
      if (m_onHit) m_onHit(Hit{&rule, line.number});
    }
  }
}

ScanResult ScanBuffer(std::string_view bytes, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  scanner.Feed(bytes);
  scanner.Finish();
  LogRead read;
  // Nothing is opened for a buffer, so this is set by hand; left false, the result would read as a
  // log that could not be opened.
  read.opened = true;
  return Result(read, scanner);
}

ScanResult ScanStream(platform::File& file, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  const LogRead read = ReadLogStream(file, scanner.reader());
  return Result(read, scanner);
}

ScanResult ScanLog(const platform::NativePath& log_path, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  const LogRead read = ReadLogFile(log_path, scanner.reader());
  return Result(read, scanner);
}

ScanResult ScanBytes(archive::ByteSource& bytes, const HitHandler& on_hit) {
  LogScanner scanner(on_hit);
  const LogRead read = ReadLogBytes(bytes, scanner.reader());
  return Result(read, scanner);
}

}  // namespace diagnose
