// Throttled status-bar progress.
#include "app/status_ticker.h"

#include "app/my_frame.h"
#include "app/wx_path.h"

void StatusTicker::Offer(const platform::NativePath& path) {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastPaint < kInterval) {
    m_pending = path;
    m_hasPending = true;
    return;
  }
  m_frame->ShowStatusNow(FromNative(path));
  m_lastPaint = std::chrono::steady_clock::now();
  m_hasPending = false;
}

void StatusTicker::Flush() {
  if (!m_hasPending) return;
  m_frame->ShowStatusNow(FromNative(m_pending));
  m_hasPending = false;
}
