// Decoding the CPU features the fast CRC-32 and SHA-256 kernels need from the CPUID and XGETBV
// registers.
#include "checksum/cpu_features.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

checksum::CpuidRegisters FullAvx512Registers() {
  checksum::CpuidRegisters r;
  r.max_leaf = 0x10;
  r.leaf1_ecx = (1u << 1) | (1u << 9) | (1u << 19) | (1u << 27);
  r.leaf7_ebx = (1u << 16) | (1u << 30) | (1u << 31);
  r.leaf7_ecx = 1u << 10;
  r.xcr0 = 0xE7;
  return r;
}

TEST(CpuFeatures, DecodesTheDocumentedBits) {
  const checksum::CpuFeatures f = checksum::DecodeCpuFeatures(FullAvx512Registers());
  EXPECT_TRUE(f.pclmulqdq && f.ssse3 && f.sse41 && f.osxsave && f.os_avx_state &&
              f.os_avx512_state && f.avx512f && f.avx512bw && f.avx512vl && f.vpclmulqdq);
  EXPECT_TRUE(checksum::CanRunPclmulKernel(f));
  EXPECT_TRUE(checksum::CanRunVpclmulKernel(f));
  EXPECT_FALSE(checksum::CanRunPclmulKernel(checksum::DecodeCpuFeatures({})));
}

TEST(CpuFeatures, TheShaKernelNeedsTheShaExtensionsAndSse41) {
  checksum::CpuidRegisters r = FullAvx512Registers();
  EXPECT_FALSE(checksum::CanRunShaNiKernel(checksum::DecodeCpuFeatures(r)));
  r.leaf7_ebx |= 1u << 29;
  EXPECT_TRUE(checksum::CanRunShaNiKernel(checksum::DecodeCpuFeatures(r)));
  for (const std::uint32_t missing : {1u << 9, 1u << 19}) {  // SSSE3, SSE4.1
    checksum::CpuidRegisters without = r;
    without.leaf1_ecx &= ~missing;
    EXPECT_FALSE(checksum::CanRunShaNiKernel(checksum::DecodeCpuFeatures(without)));
  }
  r.max_leaf = 6;  // no leaf 7 read
  EXPECT_FALSE(checksum::CanRunShaNiKernel(checksum::DecodeCpuFeatures(r)));
}

TEST(CpuFeatures, EachMissingPieceDisablesTheKernelsThatNeedIt) {
  auto with = [](void (*change)(checksum::CpuidRegisters&)) {
    checksum::CpuidRegisters r = FullAvx512Registers();
    change(r);
    return checksum::DecodeCpuFeatures(r);
  };
  // Things only the 512-bit kernel needs.
  for (auto change : std::vector<void (*)(checksum::CpuidRegisters&)>{
           [](checksum::CpuidRegisters& r) { r.xcr0 = 0x7; },                // no ZMM state saved
           [](checksum::CpuidRegisters& r) { r.xcr0 = 0xA7; },               // ZMM_Hi256 not saved
           [](checksum::CpuidRegisters& r) { r.leaf1_ecx &= ~(1u << 27); },  // no OSXSAVE
           [](checksum::CpuidRegisters& r) { r.max_leaf = 6; },              // no leaf 7
           [](checksum::CpuidRegisters& r) { r.leaf7_ebx &= ~(1u << 16); },  // no AVX512F
           [](checksum::CpuidRegisters& r) { r.leaf7_ebx &= ~(1u << 30); },  // no AVX512BW
           [](checksum::CpuidRegisters& r) { r.leaf7_ebx &= ~(1u << 31); },  // no AVX512VL
           [](checksum::CpuidRegisters& r) { r.leaf7_ecx = 0; },             // no VPCLMULQDQ
       }) {
    const checksum::CpuFeatures f = with(change);
    EXPECT_TRUE(checksum::CanRunPclmulKernel(f));
    EXPECT_FALSE(checksum::CanRunVpclmulKernel(f));
  }
  // Things both need.
  for (auto change : std::vector<void (*)(checksum::CpuidRegisters&)>{
           [](checksum::CpuidRegisters& r) { r.leaf1_ecx &= ~(1u << 1); },   // no PCLMULQDQ
           [](checksum::CpuidRegisters& r) { r.leaf1_ecx &= ~(1u << 19); },  // no SSE4.1
           [](checksum::CpuidRegisters& r) { r.leaf1_ecx &= ~(1u << 9); },   // no SSSE3
       }) {
    const checksum::CpuFeatures f = with(change);
    EXPECT_FALSE(checksum::CanRunPclmulKernel(f));
    EXPECT_FALSE(checksum::CanRunVpclmulKernel(f));
  }
}

}  // namespace
