// How many bytes one mailed file (a gzip log, a zip archive of logs) may inflate to: a measure of
// its own size, so that a small zip bomb costs little time, whatever its entries claim.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace archive {

// Real Unity logs deflate 4 to 20 times (tests/data/logs), a whole log repeated over and over
// about 190 times; deflate itself cannot go past about 1,032. So a file may give 200 times its
// size, at least the floor (a small archive of a few large logs) and never more than the ceiling.
inline constexpr std::uint64_t kInflationRatio = 200;
inline constexpr std::uint64_t kInflationFloor = std::uint64_t{64} << 20;   // 64 MiB
inline constexpr std::uint64_t kInflationCeiling = std::uint64_t{4} << 30;  // 4 GiB

// The bytes a compressed file of compressed_size bytes may give (never less than its own size);
// the ceiling when its size is not known (standard input, a pipe: negative).
std::uint64_t InflationLimit(std::int64_t compressed_size);

// What one compressed file's readers have inflated so far, shared by the readers of its entries
// (which may be read one after another or at once).
class InflationBudget {
 public:
  explicit InflationBudget(std::uint64_t limit) : m_limit(limit) {}
  // Takes up to wanted bytes: how many may still be given.
  std::uint64_t Take(std::uint64_t wanted);
  // Gives back bytes taken but not used.
  void Give(std::uint64_t unused);
  std::uint64_t limit() const { return m_limit; }

 private:
  std::uint64_t m_limit;
  std::atomic<std::uint64_t> m_used{0};
};

// inflated, its bytes counted against budget: the read that would pass the limit gives what is
// left of it and fails with kInflationLimit, naming path.
std::unique_ptr<ByteSource> Budgeted(std::unique_ptr<ByteSource> inflated,
                                     std::shared_ptr<InflationBudget> budget,
                                     platform::NativePath path);

}  // namespace archive
