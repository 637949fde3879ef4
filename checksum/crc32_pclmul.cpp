// CRC-32 by carry-less multiplication on 128-bit registers (PCLMULQDQ, SSSE3 pshufb, SSE4.1
// blend), eight accumulators. Compiled with per-function target attributes only.
#include "checksum/cpu_features.h"
#include "checksum/crc32_fold_constants.h"
#include "checksum/crc32_kernels.h"

namespace checksum {
namespace internal {

#if defined(TAVRIN_CRC_CLMUL_X86)
namespace {

using namespace fold::x86;

#if defined(__i386__)
// Windows calls back into 32-bit code with a 4-byte aligned stack: realign on entry.
#define TAVRIN_PCLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1"), force_align_arg_pointer))
#else
#define TAVRIN_PCLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#endif

alignas(16) constexpr std::uint64_t kFold256[2] = {fold::Pair(256).lo, fold::Pair(256).hi};
alignas(16) constexpr std::uint64_t kFold512[2] = {fold::Pair(512).lo, fold::Pair(512).hi};
alignas(16) constexpr std::uint64_t kFold1024[2] = {fold::Pair(1024).lo, fold::Pair(1024).hi};

TAVRIN_PCLMUL_TARGET Crc32 PclmulExtend(Crc32 crc, const unsigned char* p, std::size_t n) {
  // Below 64 bytes the table kernel is faster than the clmul chain plus the reduction.
  if (n < 64) return Slice16Extend(crc, p, n);
  __m128i x0 = FirstBlock128(crc, p);
  if (n < 128) return Finish128(x0, p + 16, n - 16);

  // Eight independent accumulators, each moved 1024 bits (128 bytes) per step.
  __m128i x1 = Load128(p + 16), x2 = Load128(p + 32), x3 = Load128(p + 48);
  __m128i x4 = Load128(p + 64), x5 = Load128(p + 80), x6 = Load128(p + 96);
  __m128i x7 = Load128(p + 112);
  p += 128;
  n -= 128;
  const __m128i k1024 = Constant128(kFold1024);
  while (n >= 128) {
    x0 = Fold128(x0, k1024, Load128(p));
    x1 = Fold128(x1, k1024, Load128(p + 16));
    x2 = Fold128(x2, k1024, Load128(p + 32));
    x3 = Fold128(x3, k1024, Load128(p + 48));
    x4 = Fold128(x4, k1024, Load128(p + 64));
    x5 = Fold128(x5, k1024, Load128(p + 80));
    x6 = Fold128(x6, k1024, Load128(p + 96));
    x7 = Fold128(x7, k1024, Load128(p + 112));
    p += 128;
    n -= 128;
  }
  // Eight -> four -> two -> one.
  const __m128i k512 = Constant128(kFold512);
  x0 = Fold128(x0, k512, x4);
  x1 = Fold128(x1, k512, x5);
  x2 = Fold128(x2, k512, x6);
  x3 = Fold128(x3, k512, x7);
  const __m128i k256 = Constant128(kFold256);
  x0 = Fold128(x0, k256, x2);
  x1 = Fold128(x1, k256, x3);
  x0 = Fold128(x0, Constant128(kFold128), x1);
  return Finish128(x0, p, n);
}

}  // namespace

CrcKernelFn PclmulKernelIfSupported() {
  return CanRunPclmulKernel(HostCpuFeatures()) ? PclmulExtend : nullptr;
}

#else  // no x86 carry-less multiplication in this build

CrcKernelFn PclmulKernelIfSupported() { return nullptr; }

#endif

}  // namespace internal
}  // namespace checksum
