// Reading the size a failed allocation asked for.
#include "diagnose/allocation_request.h"

#include <limits>

namespace diagnose {

std::optional<std::uint64_t> RequestedBytes(std::string_view line) {
  constexpr std::string_view kPrefix = "Trying to allocate: ";
  const std::size_t at = line.find(kPrefix);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + kPrefix.size());
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t bytes = 0;
  std::size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    const auto digit = static_cast<std::uint64_t>(rest[digits] - '0');
    // Past 64 bits the size is beyond any machine either way: it stays the largest number.
    bytes = bytes > (kMax - digit) / 10 ? kMax : bytes * 10 + digit;
  }
  if (digits == 0 || digits == rest.size() || rest[digits] != 'B') return std::nullopt;
  return bytes;
}

}  // namespace diagnose
