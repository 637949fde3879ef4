// A one-line progress display on standard error, shown only when that is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ProgressLine {
 public:
  // total_bytes 0: unknown (no percentage or time left).
  explicit ProgressLine(std::uint64_t total_files = 0, std::uint64_t total_bytes = 0);
  ~ProgressLine() { Finish(); }

  // The totals, once they are known.
  void SetTotals(std::uint64_t total_files, std::uint64_t total_bytes) {
    m_totalFiles = total_files;
    m_totalBytes = total_bytes;
  }
  void File(const std::string& current) {
    ++m_files;
    m_current = current;
    Tick();
  }
  void Bytes(std::uint64_t bytes) {
    m_bytes += bytes;
    Tick();
  }
  // Clears the line so that the next output starts clean.
  void Finish();

  bool enabled() const { return m_enabled; }
  std::uint64_t files() const { return m_files; }
  std::uint64_t bytes() const { return m_bytes; }
  double Seconds() const;

 private:
  void Tick();
  void Draw();

  bool m_enabled;
  bool m_drawn = false;
  std::uint64_t m_totalFiles;
  std::uint64_t m_totalBytes;
  std::uint64_t m_files = 0;
  std::uint64_t m_bytes = 0;
  std::string m_current;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_lastDraw{};
};
