// Shows the file a long command is working on in the status bar, at most a few times a second:
// painting on every one of 100,000 small files would cost more than checksumming them.
#pragma once

#include <chrono>

#include "platform/platform.h"

class MyFrame;

class StatusTicker {
 public:
  explicit StatusTicker(MyFrame* frame) : m_frame(frame) {}
  ~StatusTicker() { Flush(); }

  // The command is at path now.
  void Offer(const platform::NativePath& path);
  // Shows the last offered path if it is not on screen yet.
  void Flush();

 private:
  static constexpr std::chrono::milliseconds kInterval{40};

  MyFrame* m_frame;
  platform::NativePath m_pending;
  bool m_hasPending = false;
  std::chrono::steady_clock::time_point m_lastPaint{};
};
