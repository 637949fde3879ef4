// Portable slicing-by-16 (16 table lookups per 16 bytes, no data-dependent chain within a block).
// Also the short-input path of the carry-less multiplication kernels.
#include <array>

#include "checksum/crc32_kernels.h"

namespace checksum {
namespace {

using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;

// tables[0] is the byte table; tables[k][b] is the register after b followed by k zero bytes.
constexpr SliceTables MakeSliceTables() {
  SliceTables t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t r = b;
    for (int step = 0; step < 8; ++step) r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    t[0][b] = r;
  }
  for (std::size_t k = 1; k < 16; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t prev = t[k - 1][b];
      t[k][b] = (prev >> 8) ^ t[0][prev & 0xFF];
    }
  }
  return t;
}

constexpr SliceTables kSlice = MakeSliceTables();
static_assert(kSlice[0][1] == 0x77073096u && kSlice[0][255] == 0x2D02EF8Du, "byte table");

// Four bytes as a little-endian number, whatever the machine's byte order.
inline std::uint32_t Load32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

namespace internal {

Crc32 Slice16Extend(Crc32 crc, const unsigned char* p, std::size_t n) {
  std::uint32_t reg = ~crc;
  while (n >= 16) {
    const std::uint32_t w = reg ^ Load32(p);
    reg = kSlice[15][w & 0xFF] ^ kSlice[14][(w >> 8) & 0xFF] ^ kSlice[13][(w >> 16) & 0xFF] ^
          kSlice[12][w >> 24] ^ kSlice[11][p[4]] ^ kSlice[10][p[5]] ^ kSlice[9][p[6]] ^
          kSlice[8][p[7]] ^ kSlice[7][p[8]] ^ kSlice[6][p[9]] ^ kSlice[5][p[10]] ^
          kSlice[4][p[11]] ^ kSlice[3][p[12]] ^ kSlice[2][p[13]] ^ kSlice[1][p[14]] ^
          kSlice[0][p[15]];
    p += 16;
    n -= 16;
  }
  // The rest (0..15 bytes) by 8, 4 and single bytes: one table step per byte is a long chain.
  if (n >= 8) {
    const std::uint32_t w = reg ^ Load32(p);
    reg = kSlice[7][w & 0xFF] ^ kSlice[6][(w >> 8) & 0xFF] ^ kSlice[5][(w >> 16) & 0xFF] ^
          kSlice[4][w >> 24] ^ kSlice[3][p[4]] ^ kSlice[2][p[5]] ^ kSlice[1][p[6]] ^
          kSlice[0][p[7]];
    p += 8;
    n -= 8;
  }
  if (n >= 4) {
    const std::uint32_t w = reg ^ Load32(p);
    reg = kSlice[3][w & 0xFF] ^ kSlice[2][(w >> 8) & 0xFF] ^ kSlice[1][(w >> 16) & 0xFF] ^
          kSlice[0][w >> 24];
    p += 4;
    n -= 4;
  }
  while (n-- > 0) reg = (reg >> 8) ^ kSlice[0][(reg ^ *p++) & 0xFF];
  return ~reg;
}

}  // namespace internal
}  // namespace checksum
