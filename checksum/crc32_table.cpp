// Table construction and the byte-wise reference CRC-32.
#include "checksum/crc32.h"

namespace checksum {
namespace {

std::uint32_t Reflect(std::uint32_t value, int bits) {
  std::uint32_t out = 0;
  for (int k = 0; k < bits; ++k) {
    if (value & (1u << k)) out |= 1u << (bits - 1 - k);
  }
  return out;
}

}  // namespace

void BuildCrcTable(std::uint32_t polynomial, CrcTable* table) {
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Bit 0 of a byte is its highest power, so it must enter the division first: i = 1 reflects to
    // 0x80 and starts as 0x80000000.
    std::uint32_t r = Reflect(i, 8) << 24;
    for (int step = 0; step < 8; ++step) r = (r & 0x80000000u) ? (r << 1) ^ polynomial : r << 1;
    (*table)[i] = Reflect(r, 32);
  }
}

const CrcTable& StandardCrcTable() {
  static const CrcTable table = [] {
    CrcTable built{};
    BuildCrcTable(kCrcPolynomial, &built);
    return built;
  }();
  return table;
}

Crc32 TableExtend(const CrcTable& table, Crc32 crc, const unsigned char* data, std::size_t n) {
  // Undoes the final inversion to resume the register; crc 0 gives the initial 0xFFFFFFFF, and n =
  // 0 returns crc unchanged.
  std::uint32_t reg = ~crc;
  for (std::size_t i = 0; i < n; ++i) reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFF];
  return ~reg;
}

Crc32 ComputeCrc(const CrcTable& table, const unsigned char* data, std::int32_t length) {
  // The sign test comes before the cast, which would turn -1 into a huge size.
  return length > 0 ? TableExtend(table, 0, data, static_cast<std::size_t>(length)) : 0;
}

}  // namespace checksum
