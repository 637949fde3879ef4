// The look at a file's first bytes that tells a Unity player log.
#include "diagnose/unity_log_head.h"

#include <string>

namespace diagnose {
namespace {

// The head as single bytes: UTF-16 (by its byte-order mark) reduced to the low byte of each
// unit, which keeps the ASCII openings whole; NUL bytes (left by a power cut) dropped.
std::string Narrowed(std::string_view head) {
  std::size_t start = 0;
  std::size_t step = 1;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    start = 3;
  } else if (head.substr(0, 2) == "\xFF\xFE") {
    start = 2;
    step = 2;
  } else if (head.substr(0, 2) == "\xFE\xFF") {
    start = 3;
    step = 2;
  }
  std::string narrow;
  for (std::size_t i = start; i < head.size(); i += step) {
    if (head[i] != '\0') narrow += head[i];
  }
  return narrow;
}

bool BeginsWithOpening(std::string_view line) {
  for (const std::string_view opening : kUnityLogOpenings) {
    if (line.substr(0, opening.size()) == opening) return true;
  }
  return false;
}

}  // namespace

bool LooksLikeUnityLog(std::string_view head) {
  const std::string text = Narrowed(head);
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    if (BeginsWithOpening(std::string_view(text).substr(line_start))) return true;
    const std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string::npos) break;
    line_start = line_end + 1;
  }
  return false;
}

}  // namespace diagnose
