// When a worker posts its progress and how much time it guesses is left: shared by the check and
// the repair, so that their lines move and guess alike.
#pragma once

#include <chrono>
#include <cstdint>

namespace assistant {

class ProgressClock {
 public:
  // From now: the rate is measured from here.
  void Start() { m_started = m_last_posted = std::chrono::steady_clock::now(); }
  // Whether a progress should be posted now: always, or when the last is old enough for the bar
  // to move smoothly without flooding the window. Counts it as posted when so.
  bool Due(bool always);
  // The seconds left at the rate so far, or -1 until the rate has settled a little.
  double SecondsLeft(std::uint64_t done, std::uint64_t total) const;
  // The bytes a second so far, or -1 until the rate has settled as for SecondsLeft.
  double BytesPerSecond(std::uint64_t done) const;

 private:
  std::chrono::steady_clock::time_point m_started;
  std::chrono::steady_clock::time_point m_last_posted;
};

}  // namespace assistant
