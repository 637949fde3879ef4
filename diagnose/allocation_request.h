// The size a failed allocation asked for, read from the engine's own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace diagnose {

// The bytes asked for on the line the engine writes after "Could not allocate memory: System out
// of memory!": "Trying to allocate: 67108864B with 16 alignment. MemoryLabel: DynamicArray". A
// number too large for 64 bits reads as the largest one; empty when the line asks for no size.
std::optional<std::uint64_t> RequestedBytes(std::string_view line);

}  // namespace diagnose
