// Memory with no-access guard pages right before and right after it: a read outside crashes.
#pragma once

#include <cstddef>

#include "support/system.h"

class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size) {
    page_ = PageSize();
    data_pages_ = (size + page_ - 1) / page_;
    if (data_pages_ == 0) data_pages_ = 1;
    total_ = (data_pages_ + 2) * page_;
    base_ = MapPages(total_);
    if (base_ == nullptr) return;
    GuardPage(base_);
    GuardPage(base_ + (data_pages_ + 1) * page_);
  }
  ~GuardedBuffer() {
    if (base_ != nullptr) UnmapPages(base_, total_);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  bool ok() const { return base_ != nullptr; }
  // The first readable byte (a guard page just before it).
  unsigned char* begin() const { return base_ + page_; }
  // One past the last readable byte (a guard page starts here).
  unsigned char* end() const { return base_ + (data_pages_ + 1) * page_; }

 private:
  unsigned char* base_ = nullptr;
  std::size_t page_ = 0;
  std::size_t data_pages_ = 0;
  std::size_t total_ = 0;
};
