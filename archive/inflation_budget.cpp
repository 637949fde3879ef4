// The inflation budget of a compressed file, and the reader that keeps to it.
#include "archive/inflation_budget.h"

#include <algorithm>
#include <utility>

namespace archive {
namespace {

class BudgetedBytes : public ByteSource {
 public:
  BudgetedBytes(std::unique_ptr<ByteSource> inflated, std::shared_ptr<InflationBudget> budget,
                platform::NativePath path)
      : m_inflated(std::move(inflated)), m_budget(std::move(budget)), m_path(std::move(path)) {}

  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    if (m_spent) {
      *error = platform::Error(kInflationLimit, m_path);
      return 0;
    }
    // Asked for before the read, so that no more than one byte past the limit is ever inflated;
    // what the read did not use goes back, for the archive's other entries.
    const auto allowed = static_cast<std::size_t>(m_budget->Take(size));
    const std::size_t got = m_inflated->Read(buffer, allowed, error);
    m_budget->Give(allowed - got);
    if (allowed < size && got == allowed && error->ok() && MoreFollows(error)) {
      m_spent = true;
      *error = platform::Error(kInflationLimit, m_path);
    }
    return got;
  }

 private:
  // Whether the bytes go on past the limit: a log that ends right at it is whole.
  bool MoreFollows(platform::Error* error) {
    char next = 0;
    return m_inflated->Read(&next, 1, error) == 1;
  }

  std::unique_ptr<ByteSource> m_inflated;
  std::shared_ptr<InflationBudget> m_budget;
  platform::NativePath m_path;
  bool m_spent = false;
};

}  // namespace

std::uint64_t InflationLimit(std::int64_t compressed_size) {
  if (compressed_size < 0) return kInflationCeiling;
  const auto size = static_cast<std::uint64_t>(compressed_size);
  // A stored (uncompressed) archive larger than the ceiling still gives all it holds.
  if (size >= kInflationCeiling / kInflationRatio) return std::max(size, kInflationCeiling);
  return std::max(kInflationFloor, size * kInflationRatio);
}

std::uint64_t InflationBudget::Take(std::uint64_t wanted) {
  std::uint64_t used = m_used.load();
  std::uint64_t granted = 0;
  do {
    granted = std::min(wanted, m_limit - std::min(used, m_limit));
  } while (!m_used.compare_exchange_weak(used, used + granted));
  return granted;
}

void InflationBudget::Give(std::uint64_t unused) { m_used.fetch_sub(unused); }

std::unique_ptr<ByteSource> Budgeted(std::unique_ptr<ByteSource> inflated,
                                     std::shared_ptr<InflationBudget> budget,
                                     platform::NativePath path) {
  return std::make_unique<BudgetedBytes>(std::move(inflated), std::move(budget), std::move(path));
}

}  // namespace archive
