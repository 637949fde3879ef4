// CRC-32 as used by zlib, PNG and IEEE 802.3 (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF; "123456789" -> 0xCBF43926).
//
// Checksumming in chunks:
//   Crc32 crc = 0;
//   while (n = read(buffer)) crc = Crc32Extend(crc, buffer, n);
// gives the same value as Crc32Of over the whole content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace checksum {

using Crc32 = std::uint32_t;
using CrcTable = std::array<std::uint32_t, 256>;

// The normal-order generator polynomial of CRC-32.
constexpr std::uint32_t kCrcPolynomial = 0x04C11DB7;

// Fills table from a normal-order polynomial by reflecting each index, running the MSB-first
// division and reflecting the result; for kCrcPolynomial it is the standard reflected table.
void BuildCrcTable(std::uint32_t polynomial, CrcTable* table);

// The standard table, built once.
const CrcTable& StandardCrcTable();

// The byte-wise reference: extends crc by n bytes, one table step per byte.
Crc32 TableExtend(const CrcTable& table, Crc32 crc, const unsigned char* data, std::size_t n);

// The byte-wise CRC-32 of one buffer, as the window's ComputeCrc names it: a length of 0 or less
// gives 0.
Crc32 ComputeCrc(const CrcTable& table, const unsigned char* data, std::int32_t length);

// Extends the CRC-32 crc of some earlier bytes by n more bytes, with the fastest kernel this CPU
// offers. Start from 0; any split of the content gives the same final value.
Crc32 Crc32Extend(Crc32 crc, const void* data, std::size_t n);

// CRC-32 of one buffer.
inline Crc32 Crc32Of(const void* data, std::size_t n) { return Crc32Extend(0, data, n); }

}  // namespace checksum
