// The progress line fed by a verification's observer, for verify and verify --identify.
#pragma once

#include "cli/progress.h"
#include "platform/path_text.h"
#include "verify/verify.h"

class ProgressObserver : public verify::VerifyObserver {
 public:
  explicit ProgressObserver(ProgressLine* progress) : m_progress(progress) {}
  void OnStart(std::uint64_t files, std::uint64_t bytes) override {
    m_progress->SetTotals(files, bytes);
  }
  void OnEntry(const platform::NativePath& full_path) override {
    m_progress->File(platform::ToUserPath(full_path));
  }
  void OnBytes(std::uint64_t bytes) override { m_progress->Bytes(bytes); }

 private:
  ProgressLine* m_progress;
};
