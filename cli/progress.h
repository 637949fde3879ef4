// A one-line progress display on standard error, shown only when that is a terminal: never wider
// than the terminal, and plain text (a carriage return and spaces) where escape sequences are not
// understood.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Width assumed when the terminal does not tell its own.
constexpr std::size_t kDefaultColumns = 80;

// The progress line for a terminal columns wide (0: kDefaultColumns): the figures, two spaces and
// as much of the end of name as fits, all cut on character boundaries by display width and at
// most columns - 1 wide, since writing the last column makes many terminals wrap.
std::string LayoutProgressLine(std::string_view figures, std::string_view name,
                               std::size_t columns);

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
  bool m_escapes;  // erase with an escape sequence; otherwise overwrite with spaces
  bool m_drawn = false;
  std::size_t m_drawnWidth = 0;
  std::uint64_t m_totalFiles;
  std::uint64_t m_totalBytes;
  std::uint64_t m_files = 0;
  std::uint64_t m_bytes = 0;
  std::string m_current;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_lastDraw{};
};
