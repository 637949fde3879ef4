// The end-to-end tests' shorter download waits, parsed from one "key=value,..." text.
#include "repair/download_test_timing.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace repair {
namespace {

// A positive number of at most nine digits, or 0 for anything else.
unsigned long PositiveNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::strtoul(text.c_str(), nullptr, 10);
}

bool ApplyOne(const std::string& key, unsigned long value, DownloadSettings* settings) {
  if (value == 0) return false;
  if (key == "stall") {
    settings->stall_timeout_seconds = static_cast<std::uint32_t>(value);
  } else if (key == "grace") {
    settings->rate_grace = std::chrono::seconds(value);
  } else if (key == "attempts") {
    settings->attempts = static_cast<unsigned>(value);
  } else if (key == "wait_ms") {
    settings->first_wait = std::chrono::milliseconds(value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ApplyTestTiming(const char* value, DownloadSettings* settings) {
  if (value == nullptr) return;
  DownloadSettings changed = *settings;
  std::istringstream words(value);
  std::string word;
  while (std::getline(words, word, ',')) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) return;
    if (!ApplyOne(word.substr(0, equals), PositiveNumber(word.substr(equals + 1)), &changed)) {
      return;
    }
  }
  *settings = changed;
}

}  // namespace repair
