// The SHA-256 compression function on the x86 SHA extensions (SHA256RNDS2, SHA256MSG1/2), four
// rounds per pair of instructions. Compiled with per-function target attributes only.
#include "checksum/cpu_features.h"
#include "checksum/sha256_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIN_SHA_NI_X86 1
#include <immintrin.h>
#endif

namespace checksum {
namespace internal {

#if defined(TAVRIN_SHA_NI_X86)
namespace {

#if defined(__i386__)
// Windows calls back into 32-bit code with a 4-byte aligned stack: realign on entry.
#define TAVRIN_SHA_NI_TARGET __attribute__((target("sha,ssse3,sse4.1"), force_align_arg_pointer))
#else
#define TAVRIN_SHA_NI_TARGET __attribute__((target("sha,ssse3,sse4.1")))
#endif

// The rounds of one block. The state is held as ABEF and CDGH, the order SHA256RNDS2 takes;
// each group of four message words is used for its rounds, then replaced by the group four
// further on.
TAVRIN_SHA_NI_TARGET void CompressBlock(__m128i* abef, __m128i* cdgh, const unsigned char* block) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i words[4];
  for (int i = 0; i < 4; ++i) {
    words[i] = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + std::size_t{16} * i)), byte_swap);
  }
  __m128i state0 = *abef, state1 = *cdgh;
#pragma GCC unroll 16
  for (int group = 0; group < 16; ++group) {
    const __m128i constants = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(kSha256RoundConstants + std::size_t{4} * group));
    __m128i message = _mm_add_epi32(words[group % 4], constants);
    state1 = _mm_sha256rnds2_epu32(state1, state0, message);
    message = _mm_shuffle_epi32(message, 0x0E);
    state0 = _mm_sha256rnds2_epu32(state0, state1, message);
    if (group < 12) {
      const __m128i w0 = words[group % 4], w1 = words[(group + 1) % 4];
      const __m128i w2 = words[(group + 2) % 4], w3 = words[(group + 3) % 4];
      const __m128i partial =
          _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4));
      words[group % 4] = _mm_sha256msg2_epu32(partial, w3);
    }
  }
  *abef = _mm_add_epi32(*abef, state0);
  *cdgh = _mm_add_epi32(*cdgh, state1);
}

TAVRIN_SHA_NI_TARGET void ShaNiBlocks(std::uint32_t state[8], const unsigned char* blocks,
                                      std::size_t count) {
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (std::size_t i = 0; i < count; ++i) CompressBlock(&abef, &cdgh, blocks + 64 * i);
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace

ShaBlocksFn ShaNiKernelIfSupported() {
  return CanRunShaNiKernel(HostCpuFeatures()) ? ShaNiBlocks : nullptr;
}

#else  // no x86 SHA extensions in this build

ShaBlocksFn ShaNiKernelIfSupported() { return nullptr; }

#endif

}  // namespace internal
}  // namespace checksum
