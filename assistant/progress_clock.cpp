// The progress lines' pace and their guess of the time left.
#include "assistant/progress_clock.h"

namespace assistant {

namespace {

// Often enough for the bar to move smoothly, seldom enough not to flood the window.
constexpr std::chrono::milliseconds kProgressInterval(100);
// Time left is guessed only once the rate has settled a little.
constexpr double kSecondsBeforeEstimate = 1.0;

}  // namespace

bool ProgressClock::Due(bool always) {
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - m_last_posted < kProgressInterval) return false;
  m_last_posted = now;
  return true;
}

double ProgressClock::SecondsLeft(std::uint64_t done, std::uint64_t total) const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
  if (elapsed < kSecondsBeforeEstimate || done == 0 || total < done) return -1;
  return elapsed * static_cast<double>(total - done) / static_cast<double>(done);
}

double ProgressClock::BytesPerSecond(std::uint64_t done) const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
  if (elapsed < kSecondsBeforeEstimate) return -1;
  return static_cast<double>(done) / elapsed;
}

}  // namespace assistant
