// CRC-32 combination: crc(AB) = crc(A) * x^(8 * len(B)) mod P  XOR  crc(B), in the reflected bit
// order of the CRC (bit 31 holds x^0). The pre- and post-inversion cancel out in this form.
#include "checksum/crc32_combine.h"

#include <array>

namespace checksum {
namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

// a * b mod P, both reflected polynomials of degree < 32.
constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {  // a's terms x^0, x^1, ...
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kReflectedPolynomial : b >> 1;  // b * x
  }
  return product;
}

// x^(2^k) mod P for k = 0..63: each entry the square of the one before, from x^1.
constexpr std::array<std::uint32_t, 64> PowersOfXSquared() {
  std::array<std::uint32_t, 64> powers{};
  powers[0] = 0x40000000u;  // x^1
  for (std::size_t k = 1; k < powers.size(); ++k) {
    powers[k] = MultiplyModP(powers[k - 1], powers[k - 1]);
  }
  return powers;
}

constexpr std::array<std::uint32_t, 64> kPowers = PowersOfXSquared();

// x^n mod P.
std::uint32_t XPowerModP(std::uint64_t n) {
  std::uint32_t result = 0x80000000u;  // x^0
  for (std::size_t k = 0; n != 0; ++k, n >>= 1) {
    if (n & 1) result = MultiplyModP(result, kPowers[k]);
  }
  return result;
}

// x^32 mod P is P without its x^32 term: the generator and the squaring agree.
static_assert(MultiplyModP(kPowers[5], 0x80000000u) == kReflectedPolynomial, "x^32 mod P");

}  // namespace

Crc32 Crc32Combine(Crc32 crc_a, Crc32 crc_b, std::uint64_t length_b) {
  if (length_b == 0) return crc_a;
  // 8 * length_b overflows past 2^61 bytes only; the exponent is taken modulo 2^64 as bits.
  return MultiplyModP(XPowerModP(length_b * 8), crc_a) ^ crc_b;
}

}  // namespace checksum
