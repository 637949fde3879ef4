// Constants for CRC-32 (reflected 0xEDB88320) by carry-less multiplication, generated at compile
// time from the polynomial and checked against published values; and, on x86, the 128-bit
// folding steps the PCLMULQDQ and VPCLMULQDQ kernels share (always inlined, so that inside the
// AVX-512 kernel they are VEX-encoded like the rest of it).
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

#include <cstddef>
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

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIN_CRC_CLMUL_X86 1
#include <immintrin.h>

namespace checksum {
namespace fold {
namespace x86 {

// Usable from any function whose target includes these features.
#define TAVRIN_CLMUL128_INLINE __attribute__((target("pclmul,ssse3,sse4.1"), always_inline)) inline

// {low-half constant, high-half constant} for 128-bit lanes.
alignas(16) inline constexpr std::uint64_t kFold128[2] = {Pair(128).lo, Pair(128).hi};
alignas(16) inline constexpr std::uint64_t kReduce[2] = {kReduce96, kReduce64};
alignas(16) inline constexpr std::uint64_t kBarrett[2] = {kMu, kPoly};
alignas(16) inline constexpr std::uint32_t kLow32[4] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};

// pshufb controls for a tail of r bytes (1..15): kTailShuffle + r moves a block up by 16 - r
// bytes, kTailShuffle + 16 + r moves it down by r bytes (0x80 entries give zero bytes).
alignas(16) inline constexpr unsigned char kTailShuffle[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

TAVRIN_CLMUL128_INLINE __m128i Load128(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
TAVRIN_CLMUL128_INLINE __m128i Constant128(const std::uint64_t (&pair)[2]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(pair));
}

// acc moved forward by the distance of k, XORed with the data found there.
TAVRIN_CLMUL128_INLINE __m128i Fold128(__m128i acc, __m128i k, __m128i data) {
  const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

// The starting block: the first 16 bytes with the inverted register in their low 32 bits.
TAVRIN_CLMUL128_INLINE __m128i FirstBlock128(Crc32 crc, const unsigned char* p) {
  return _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
}

// Folds the remaining n bytes at p into acc (at least 16 bytes precede p, all of them already
// in acc) and reduces the result to the finished CRC.
TAVRIN_CLMUL128_INLINE Crc32 Finish128(__m128i acc, const unsigned char* p, std::size_t n) {
  const __m128i k128 = Constant128(kFold128);
  while (n >= 16) {
    acc = Fold128(acc, k128, Load128(p));
    p += 16;
    n -= 16;
  }
  if (n > 0) {
    // acc followed by n bytes equals, behind 16 - n zero bytes, the blocks
    //   [zeros(16 - n), acc[0 .. n)]  and  [acc[n .. 16), tail]:
    // the tail is the end of the last 16 bytes of the buffer (read in bounds, overlapping).
    const __m128i last = Load128(p + n - 16);
    const __m128i up = Load128(kTailShuffle + n);
    const __m128i down = Load128(kTailShuffle + 16 + n);
    const __m128i first = _mm_shuffle_epi8(acc, up);
    const __m128i second = _mm_blendv_epi8(_mm_shuffle_epi8(acc, down), last, down);
    acc = Fold128(first, k128, second);
  }
  // 128 -> 96 bits: the value, times x^64, in bits 0..95.
  const __m128i reduce = Constant128(kReduce);
  const __m128i low32 = _mm_load_si128(reinterpret_cast<const __m128i*>(kLow32));
  acc = _mm_xor_si128(_mm_srli_si128(acc, 8), _mm_clmulepi64_si128(acc, reduce, 0x00));
  // 96 -> 64 bits (bits 0..63).
  acc = _mm_xor_si128(_mm_srli_si128(acc, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(acc, low32), reduce, 0x10));
  // Barrett: q = floor(high * mu / x^32); the register is the low 32 bits of value + q * P.
  const __m128i barrett = Constant128(kBarrett);
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(acc, low32), barrett, 0x00);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x10);
  acc = _mm_xor_si128(acc, q);
  return ~static_cast<std::uint32_t>(_mm_extract_epi32(acc, 1));
}

}  // namespace x86
}  // namespace fold
}  // namespace checksum
#endif
