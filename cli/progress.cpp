// Terminal progress line.
#include "cli/progress.h"

#include <cstdio>

#include "platform/platform.h"
#include "resources/outcome_texts.h"

// Redraws one status line on standard error in place: count updates reach Tick, which drops them
// when there is no terminal or the last draw is under 100 ms old, and Finish erases what Draw
// left.
ProgressLine::ProgressLine(std::uint64_t total_files, std::uint64_t total_bytes)
    : m_enabled(platform::StderrIsTerminal()),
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
  const std::string line =
      texts::ProgressText({m_files, m_totalFiles, m_bytes, m_totalBytes, Seconds()});
  std::string name = texts::Printable(m_current);
  // A 100-byte name keeps its last 57 bytes after the three dots, 60 in all.
  if (name.size() > 60) name = "..." + name.substr(name.size() - 57);
  std::fprintf(stderr, "\r\033[K%s  %s", line.c_str(), name.c_str());
  std::fflush(stderr);
  m_drawn = true;
}

void ProgressLine::Finish() {
  // A repeated call, such as the destructor's after an explicit Finish, writes nothing.
  if (!m_drawn) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  m_drawn = false;
}
