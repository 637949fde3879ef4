// Terminal progress line.
#include "cli/progress.h"

#include <cstdio>

#include "cli/display_width.h"
#include "platform/platform.h"
#include "resources/outcome_texts.h"

namespace {

constexpr std::string_view kSeparator = "  ";

}  // namespace

std::string LayoutProgressLine(std::string_view figures, std::string_view name,
                               std::size_t columns) {
  if (columns == 0) columns = kDefaultColumns;
  const std::size_t room = columns - 1;
  std::string line = KeepStart(figures, room);
  const std::size_t used = DisplayWidth(line) + kSeparator.size();
  if (name.empty() || used >= room) return line;
  const std::string tail = KeepEnd(name, room - used);
  if (tail.empty()) return line;
  return line + std::string(kSeparator) + tail;
}

ProgressLine::ProgressLine(std::uint64_t total_files, std::uint64_t total_bytes)
    : m_enabled(platform::StderrIsTerminal()),
      m_escapes(m_enabled && platform::StderrTakesEscapes()),
      m_totalFiles(total_files),
      m_totalBytes(total_bytes),
      m_start(std::chrono::steady_clock::now()) {}

double ProgressLine::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void ProgressLine::Tick() {
  if (!m_enabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastDraw < std::chrono::milliseconds(100)) return;
  m_lastDraw = now;
  Draw();
}

void ProgressLine::Draw() {
  const std::string figures =
      texts::ProgressText({m_files, m_totalFiles, m_bytes, m_totalBytes, Seconds()});
  const auto columns = static_cast<std::size_t>(std::max(platform::StderrColumns(), 0));
  const std::string line = LayoutProgressLine(figures, texts::Printable(m_current), columns);
  const std::size_t width = DisplayWidth(line);
  if (m_escapes) {
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
  } else {
    // Spaces over what is left of a longer earlier line.
    const std::size_t blanks = m_drawnWidth > width ? m_drawnWidth - width : 0;
    std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(blanks, ' ').c_str());
  }
  std::fflush(stderr);
  m_drawn = true;
  m_drawnWidth = std::max(width, m_drawnWidth);
}

void ProgressLine::Finish() {
  if (!m_drawn) return;
  if (m_escapes) {
    std::fprintf(stderr, "\r\033[K");
  } else {
    std::fprintf(stderr, "\r%s\r", std::string(m_drawnWidth, ' ').c_str());
  }
  std::fflush(stderr);
  m_drawn = false;
  m_drawnWidth = 0;
}
