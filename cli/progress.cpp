// Terminal progress line.
#include "cli/progress.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

ProgressLine::ProgressLine(std::uint64_t total_files, std::uint64_t total_bytes)
    : m_enabled(StderrIsTerminal()),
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
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(m_bytes) / seconds : 0;
  std::string line = std::to_string(m_files);
  if (m_totalFiles > 0) line += "/" + std::to_string(m_totalFiles);
  line += " 个文件  " + HumanBytes(m_bytes);
  if (m_totalBytes > 0) line += "/" + HumanBytes(m_totalBytes);
  line += "  " + HumanBytes(static_cast<std::uint64_t>(rate)) + "/s";
  if (m_totalBytes > 0 && rate > 0 && m_bytes <= m_totalBytes) {
    line += "  剩余 " +
            std::to_string(static_cast<long>(static_cast<double>(m_totalBytes - m_bytes) / rate)) +
            " 秒";
  }
  std::string name = m_current;
  if (name.size() > 60) name = "..." + name.substr(name.size() - 57);
  std::fprintf(stderr, "\r\033[K%s  %s", line.c_str(), name.c_str());
  std::fflush(stderr);
  m_drawn = true;
}

void ProgressLine::Finish() {
  if (!m_drawn) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  m_drawn = false;
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

std::string HumanBytes(std::uint64_t bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}
