// CRC-32 by carry-less multiplication on 512-bit registers (AVX-512 + VPCLMULQDQ): several
// accumulators of four 128-bit lanes each, three-way XOR with vpternlogq. Compiled with
// per-function target attributes only; inputs under 64 bytes go to slicing-by-16.
// (The header it shares with the PCLMULQDQ kernel is included after the pragma below.)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers fill "don't care" lanes from self-initialised variables
// (_mm512_undefined_epi32), which -Wmaybe-uninitialized reports wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "checksum/cpu_features.h"
#include "checksum/crc32_fold_constants.h"
#include "checksum/crc32_kernels.h"

namespace checksum {
namespace internal {

#if defined(TAVRIN_CRC_CLMUL_X86)
namespace {

using namespace fold::x86;

#define TAVRIN_VPCLMUL_TARGET_LIST "avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,ssse3,sse4.1"
#if defined(__i386__)
// Windows calls back into 32-bit code with a 4-byte aligned stack: realign on entry.
#define TAVRIN_VPCLMUL_TARGET \
  __attribute__((target(TAVRIN_VPCLMUL_TARGET_LIST), force_align_arg_pointer))
#else
#define TAVRIN_VPCLMUL_TARGET __attribute__((target(TAVRIN_VPCLMUL_TARGET_LIST)))
#endif

// Four accumulators (256 bytes per step, like ISA-L): enough to keep the carry-less multiplier
// busy (eight measured no faster on Zen 5), and they fit the eight vector registers of 32-bit
// mode, so 32- and 64-bit builds run the same code.
constexpr std::size_t kStep = 256;

alignas(16) constexpr std::uint64_t kFold2048[2] = {fold::Pair(2048).lo, fold::Pair(2048).hi};
alignas(16) constexpr std::uint64_t kFold1536[2] = {fold::Pair(1536).lo, fold::Pair(1536).hi};
alignas(16) constexpr std::uint64_t kFold1024[2] = {fold::Pair(1024).lo, fold::Pair(1024).hi};
alignas(16) constexpr std::uint64_t kFold512[2] = {fold::Pair(512).lo, fold::Pair(512).hi};
// Lanes 0, 1, 2 of a 512-bit accumulator moved 384, 256, 128 bits onto lane 3.
alignas(64) constexpr std::uint64_t kLanesToLast[8] = {fold::Pair(384).lo,
                                                       fold::Pair(384).hi,
                                                       fold::Pair(256).lo,
                                                       fold::Pair(256).hi,
                                                       fold::Pair(128).lo,
                                                       fold::Pair(128).hi,
                                                       0,
                                                       0};

TAVRIN_VPCLMUL_TARGET inline __m512i Load(const unsigned char* p) {
  return _mm512_loadu_si512(static_cast<const void*>(p));
}
TAVRIN_VPCLMUL_TARGET inline __m512i Broadcast(const std::uint64_t (&pair)[2]) {
  return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(pair)));
}
TAVRIN_VPCLMUL_TARGET inline __m512i MulLo(__m512i acc, __m512i k) {
  return _mm512_clmulepi64_epi128(acc, k, 0x00);
}
TAVRIN_VPCLMUL_TARGET inline __m512i MulHi(__m512i acc, __m512i k) {
  return _mm512_clmulepi64_epi128(acc, k, 0x11);
}
TAVRIN_VPCLMUL_TARGET inline __m512i Xor3(__m512i a, __m512i b, __m512i c) {
  return _mm512_ternarylogic_epi64(a, b, c, 0x96);
}

// Each lane of acc moved forward by the distance of k, XORed with the data found there.
TAVRIN_VPCLMUL_TARGET inline __m512i Fold(__m512i acc, __m512i k, __m512i data) {
  return Xor3(MulLo(acc, k), MulHi(acc, k), data);
}

TAVRIN_VPCLMUL_TARGET Crc32 VpclmulExtend(Crc32 crc, const unsigned char* p, std::size_t n) {
  // Below 64 bytes the table kernel is faster than the clmul chain plus the reduction.
  if (n < 64) return Slice16Extend(crc, p, n);
  // The inverted register goes into the low 32 bits of the first block (upper lanes zero).
  __m512i x0 =
      _mm512_xor_si512(Load(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(~crc))));
  if (n >= kStep) {
    __m512i x1 = Load(p + 64), x2 = Load(p + 128), x3 = Load(p + 192);
    p += kStep;
    n -= kStep;
    // Each accumulator moves 2048 bits (256 bytes) per step.
    const __m512i k2048 = Broadcast(kFold2048);
    while (n >= kStep) {
      x0 = Fold(x0, k2048, Load(p));
      x1 = Fold(x1, k2048, Load(p + 64));
      x2 = Fold(x2, k2048, Load(p + 128));
      x3 = Fold(x3, k2048, Load(p + 192));
      p += kStep;
      n -= kStep;
    }
    // x0, x1, x2 moved 192, 128, 64 bytes onto x3, independently.
    const __m512i k1536 = Broadcast(kFold1536);
    const __m512i k1024 = Broadcast(kFold1024);
    const __m512i k512 = Broadcast(kFold512);
    x0 = Xor3(Xor3(MulLo(x0, k1536), MulHi(x0, k1536), MulLo(x1, k1024)),
              Xor3(MulHi(x1, k1024), MulLo(x2, k512), MulHi(x2, k512)), x3);
  } else {
    p += 64;
    n -= 64;
  }
  const __m512i k512 = Broadcast(kFold512);
  while (n >= 64) {
    x0 = Fold(x0, k512, Load(p));
    p += 64;
    n -= 64;
  }
  // 512 -> 128 bits: lanes 0..2 moved onto lane 3, then the four lanes XORed together.
  const __m512i lanes = _mm512_load_si512(static_cast<const void*>(kLanesToLast));
  const __m512i moved = Xor3(MulLo(x0, lanes), MulHi(x0, lanes), _mm512_maskz_mov_epi64(0xC0, x0));
  const __m256i halves =
      _mm256_xor_si256(_mm512_castsi512_si256(moved), _mm512_extracti64x4_epi64(moved, 1));
  const __m128i acc =
      _mm_xor_si128(_mm256_castsi256_si128(halves), _mm256_extracti32x4_epi32(halves, 1));
  // The last 0..63 bytes, and the reduction to 32 bits.
  return Finish128(acc, p, n);
}

}  // namespace

CrcKernelFn VpclmulKernelIfSupported() {
  return CanRunVpclmulKernel(HostCpuFeatures()) ? VpclmulExtend : nullptr;
}

#else  // no x86 carry-less multiplication in this build

CrcKernelFn VpclmulKernelIfSupported() { return nullptr; }

#endif

}  // namespace internal
}  // namespace checksum
