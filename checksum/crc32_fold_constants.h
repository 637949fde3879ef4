// Constants for CRC-32 (reflected 0xEDB88320) by carry-less multiplication, generated at compile
// time from the polynomial and checked against published values.
//
// Conventions (the "33-bit" one used by zlib-ng, Chromium, ISA-L and the Linux kernel):
// - A 16-byte block loaded little-endian is a polynomial of degree < 128 whose bit i holds the
//   coefficient of x^(127-i): byte 0, bit 0 comes first and is the highest power.
// - FoldConstant(e) = reflect32(x^e mod P) << 1. For a 64-bit half L of a block,
//   clmul(L, FoldConstant(e)), read as a 128-bit block, is congruent to L * x^(e+32)
//   relative to where L was read as a 64-bit polynomial.
// - To move an accumulator D bits forward: low half * FoldConstant(D + 32), high half *
//   FoldConstant(D - 32), XOR both into the data D bits later.
// - Final reduction: 128 -> 96 bits with FoldConstant(96), 96 -> 64 with FoldConstant(64), then
//   Barrett with mu' = reflect33(floor(x^64 / P)) and P' = reflect33(P).
#pragma once

#include <cstdint>

#include "checksum/crc32.h"

namespace checksum {
namespace fold {

// x^e mod P in normal bit order (bit k holds the coefficient of x^k), P = x^32 + kCrcPolynomial.
constexpr std::uint32_t XPowModP(std::uint32_t e) {
  std::uint32_t r = 1;
  for (std::uint32_t i = 0; i < e; ++i) {
    r = (r & 0x80000000u) ? (r << 1) ^ kCrcPolynomial : r << 1;
  }
  return r;
}

constexpr std::uint64_t Reflect(std::uint64_t value, int bits) {
  std::uint64_t out = 0;
  for (int k = 0; k < bits; ++k) {
    if ((value >> k) & 1u) out |= std::uint64_t{1} << (bits - 1 - k);
  }
  return out;
}

constexpr std::uint64_t FoldConstant(std::uint32_t e) { return Reflect(XPowModP(e), 32) << 1; }

// floor(x^64 / P) (degree 32), by long division.
constexpr std::uint64_t BarrettQuotient() {
  const std::uint64_t p = (std::uint64_t{1} << 32) | kCrcPolynomial;
  std::uint64_t remainder = 0;  // at most 33 bits
  std::uint64_t quotient = 0;
  for (int bit = 64; bit >= 0; --bit) {
    remainder = (remainder << 1) | (bit == 64 ? 1u : 0u);
    if (remainder & (std::uint64_t{1} << 32)) {
      remainder ^= p;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return quotient;
}

// The pair that folds an accumulator forward by `distance` bits: {low half, high half}.
struct FoldPair {
  std::uint64_t lo;
  std::uint64_t hi;
};
constexpr FoldPair Pair(std::uint32_t distance) {
  return {FoldConstant(distance + 32), FoldConstant(distance - 32)};
}

constexpr std::uint64_t kReduce96 = FoldConstant(96);  // 128 -> 96 bits
constexpr std::uint64_t kReduce64 = FoldConstant(64);  // 96 -> 64 bits
constexpr std::uint64_t kMu = Reflect(BarrettQuotient(), 33);
constexpr std::uint64_t kPoly = Reflect((std::uint64_t{1} << 32) | kCrcPolynomial, 33);

// Published values (zlib-ng, Chromium's zlib, the Linux kernel, ISA-L): the generator agrees.
static_assert(Pair(128).lo == 0x1751997d0 && Pair(128).hi == 0x0ccaa009e, "128-bit fold");
static_assert(Pair(512).lo == 0x154442bd4 && Pair(512).hi == 0x1c6e41596, "512-bit fold");
static_assert(Pair(1024).lo == 0x1e88ef372 && Pair(1024).hi == 0x14a7fe880, "1024-bit fold");
static_assert(Pair(2048).lo == 0x11542778a && Pair(2048).hi == 0x1322d1430, "2048-bit fold");
static_assert(kReduce64 == 0x163cd6124, "x^64 reduction");
static_assert(kMu == 0x1F7011641, "Barrett mu'");
static_assert(kPoly == 0x1DB710641, "P'");

}  // namespace fold
}  // namespace checksum
