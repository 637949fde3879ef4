// Joining the CRC-32s of consecutive pieces of data into the CRC-32 of the whole, so that pieces
// checksummed apart (by several threads, say) give the value of one pass.
#pragma once

#include <cstdint>

#include "checksum/crc32.h"

namespace checksum {

// The CRC-32 of A followed by B, from crc_a = CRC-32 of A, crc_b = CRC-32 of B and B's length.
// Costs O(log length_b) multiplications modulo the polynomial; nothing is read again.
Crc32 Crc32Combine(Crc32 crc_a, Crc32 crc_b, std::uint64_t length_b);

}  // namespace checksum
