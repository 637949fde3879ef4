// CRC-32 by carry-less multiplication on 128-bit registers (PCLMULQDQ, SSSE3 pshufb, SSE4.1
// blend), eight accumulators. Compiled with per-function target attributes only.
#include "checksum/cpu_features.h"
#include "checksum/crc32_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIN_CRC_PCLMUL 1
#include <immintrin.h>

#include "checksum/crc32_fold_constants.h"
#endif

namespace checksum {
namespace internal {

#if defined(TAVRIN_CRC_PCLMUL)
namespace {

#if defined(__i386__)
// Windows calls back into 32-bit code with a 4-byte aligned stack: realign on entry.
#define TAVRIN_PCLMUL_TARGET \
  __attribute__((target("pclmul,ssse3,sse4.1"), force_align_arg_pointer))
#else
#define TAVRIN_PCLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#endif

// {low-half constant, high-half constant} as 128-bit lanes.
alignas(16) constexpr std::uint64_t kFold128[2] = {fold::Pair(128).lo, fold::Pair(128).hi};
alignas(16) constexpr std::uint64_t kFold256[2] = {fold::Pair(256).lo, fold::Pair(256).hi};
alignas(16) constexpr std::uint64_t kFold512[2] = {fold::Pair(512).lo, fold::Pair(512).hi};
alignas(16) constexpr std::uint64_t kFold1024[2] = {fold::Pair(1024).lo, fold::Pair(1024).hi};
alignas(16) constexpr std::uint64_t kReduce[2] = {fold::kReduce96, fold::kReduce64};
alignas(16) constexpr std::uint64_t kBarrett[2] = {fold::kMu, fold::kPoly};
alignas(16) constexpr std::uint32_t kLow32[4] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};

// pshufb controls for a tail of r bytes (1..15): kTailShuffle + r moves a block up by 16 - r
// bytes, kTailShuffle + 16 + r moves it down by r bytes (0x80 entries give zero bytes).
alignas(16) constexpr unsigned char kTailShuffle[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

TAVRIN_PCLMUL_TARGET inline __m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
TAVRIN_PCLMUL_TARGET inline __m128i Constant(const std::uint64_t (&pair)[2]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(pair));
}

// acc moved forward by the distance of k, XORed with the data found there.
TAVRIN_PCLMUL_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i data) {
  const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

// Folds the remaining n bytes at p into acc (at least 16 bytes precede p) and reduces to the CRC.
TAVRIN_PCLMUL_TARGET Crc32 Finish(__m128i acc, const unsigned char* p, std::size_t n) {
  const __m128i k128 = Constant(kFold128);
  while (n >= 16) {
    acc = Fold(acc, k128, Load(p));
    p += 16;
    n -= 16;
  }
  if (n > 0) {
    // acc followed by n bytes equals, behind 16 - n zero bytes, the blocks
    //   [zeros(16 - n), acc[0 .. n)]  and  [acc[n .. 16), tail]:
    // the tail is the end of the last 16 bytes of the buffer (read in bounds, overlapping).
    const __m128i last = Load(p + n - 16);
    const __m128i up = Load(kTailShuffle + n);
    const __m128i down = Load(kTailShuffle + 16 + n);
    const __m128i first = _mm_shuffle_epi8(acc, up);
    const __m128i second = _mm_blendv_epi8(_mm_shuffle_epi8(acc, down), last, down);
    acc = Fold(first, k128, second);
  }
  // 128 -> 96 bits: the value, times x^64, in bits 0..95.
  const __m128i reduce = Constant(kReduce);
  const __m128i low32 = _mm_load_si128(reinterpret_cast<const __m128i*>(kLow32));
  acc = _mm_xor_si128(_mm_srli_si128(acc, 8), _mm_clmulepi64_si128(acc, reduce, 0x00));
  // 96 -> 64 bits (bits 0..63).
  acc = _mm_xor_si128(_mm_srli_si128(acc, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(acc, low32), reduce, 0x10));
  // Barrett: q = floor(high * mu / x^32); the register is the low 32 bits of value + q * P.
  const __m128i barrett = Constant(kBarrett);
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(acc, low32), barrett, 0x00);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x10);
  acc = _mm_xor_si128(acc, q);
  return ~static_cast<std::uint32_t>(_mm_extract_epi32(acc, 1));
}

TAVRIN_PCLMUL_TARGET Crc32 PclmulExtend(Crc32 crc, const unsigned char* p, std::size_t n) {
  if (n < 16) return Slice16Extend(crc, p, n);
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  if (n < 128) return Finish(x0, p + 16, n - 16);

  // Eight independent accumulators, each moved 1024 bits (128 bytes) per step.
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  __m128i x4 = Load(p + 64), x5 = Load(p + 80), x6 = Load(p + 96), x7 = Load(p + 112);
  p += 128;
  n -= 128;
  const __m128i k1024 = Constant(kFold1024);
  while (n >= 128) {
    x0 = Fold(x0, k1024, Load(p));
    x1 = Fold(x1, k1024, Load(p + 16));
    x2 = Fold(x2, k1024, Load(p + 32));
    x3 = Fold(x3, k1024, Load(p + 48));
    x4 = Fold(x4, k1024, Load(p + 64));
    x5 = Fold(x5, k1024, Load(p + 80));
    x6 = Fold(x6, k1024, Load(p + 96));
    x7 = Fold(x7, k1024, Load(p + 112));
    p += 128;
    n -= 128;
  }
  // Eight -> four -> two -> one.
  const __m128i k512 = Constant(kFold512);
  x0 = Fold(x0, k512, x4);
  x1 = Fold(x1, k512, x5);
  x2 = Fold(x2, k512, x6);
  x3 = Fold(x3, k512, x7);
  const __m128i k256 = Constant(kFold256);
  x0 = Fold(x0, k256, x2);
  x1 = Fold(x1, k256, x3);
  x0 = Fold(x0, Constant(kFold128), x1);
  return Finish(x0, p, n);
}

TAVRIN_PCLMUL_TARGET Crc32 FinishFromMemory(const unsigned char* state, const unsigned char* p,
                                            std::size_t n) {
  return Finish(Load(state), p, n);
}

}  // namespace

// (Exported functions carry no target attribute: in C++ that would declare a new version.)
Crc32 PclmulFinish(const unsigned char state[16], const unsigned char* data, std::size_t n) {
  return FinishFromMemory(state, data, n);
}

CrcKernelFn PclmulKernelIfSupported() {
  return CanRunPclmulKernel(HostCpuFeatures()) ? PclmulExtend : nullptr;
}

#else  // no x86 carry-less multiplication in this build

CrcKernelFn PclmulKernelIfSupported() { return nullptr; }

#endif

}  // namespace internal
}  // namespace checksum
