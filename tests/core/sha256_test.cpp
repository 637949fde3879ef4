// SHA-256: the published FIPS 180-4 / NIST vectors, every kernel against the portable one, pieces
// against the whole, and agreement with coreutils' sha256sum.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "checksum/cpu_features.h"
#include "checksum/sha256.h"
#include "checksum/sha256_kernels.h"
#include "support/guarded_buffer.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

using checksum::Sha256;
using checksum::Sha256Hex;
using checksum::ShaKernel;

std::vector<unsigned char> RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> bytes(n);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng() >> 24);
  return bytes;
}

std::string HexOf(const std::string& text) {
  return Sha256Hex(checksum::Sha256Of(text.data(), text.size()));
}

TEST(Sha256, PublishedVectors) {
  struct Vector {
    std::string message;
    const char* digest;
  };
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
       "lmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& vector : vectors) {
    EXPECT_EQ(HexOf(vector.message), vector.digest) << vector.message.size() << " bytes";
  }
}

TEST(Sha256, PiecesOfAnySizeGiveTheWholeDigest) {
  const std::vector<unsigned char> data = RandomBytes(5000, 7);
  const checksum::Sha256Digest whole = checksum::Sha256Of(data.data(), data.size());
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 1000u, 4999u}) {
    Sha256 sha;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      sha.Update(data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(Sha256Hex(sha.Final()), Sha256Hex(whole)) << "pieces of " << piece;
  }
  Sha256 reused;
  reused.Update("x", 1);
  reused.Final();
  reused.Init();
  reused.Update(data.data(), data.size());
  EXPECT_EQ(Sha256Hex(reused.Final()), Sha256Hex(whole)) << "a second message after Init";
}

TEST(Sha256, HexReadsBackAndRefusesOtherText) {
  const checksum::Sha256Digest digest = checksum::Sha256Of("abc", 3);
  const std::string hex = Sha256Hex(digest);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(checksum::ParseSha256Hex(upper), digest);
  for (const std::string& bad : {hex.substr(1), hex + "0", "g" + hex.substr(1), std::string()}) {
    EXPECT_FALSE(checksum::ParseSha256Hex(bad)) << bad;
  }
}

class ShaKernels : public ::testing::TestWithParam<ShaKernel> {
 protected:
  void SetUp() override {
    blocks_ = checksum::ShaKernelFunction(GetParam());
    if (blocks_ == nullptr) {
      GTEST_SKIP() << "kernel " << checksum::ShaKernelName(GetParam()) << " cannot run here";
    }
  }
  // The digest of data with this kernel alone, padding done by hand as FIPS 180-4 5.1.1 has it.
  std::string DigestWith(const unsigned char* data, std::size_t n) const {
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    blocks_(state, data, n / 64);
    std::vector<unsigned char> tail(data + n / 64 * 64, data + n);
    tail.push_back(0x80);
    while (tail.size() % 64 != 56) tail.push_back(0);
    for (int i = 7; i >= 0; --i) tail.push_back(static_cast<unsigned char>((n * 8) >> (8 * i)));
    blocks_(state, tail.data(), tail.size() / 64);
    checksum::Sha256Digest digest;
    for (int i = 0; i < 32; ++i)
      digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return Sha256Hex(digest);
  }
  checksum::ShaBlocksFn blocks_ = nullptr;
};

TEST_P(ShaKernels, EveryLengthAndOffsetMatchesThePortableKernel) {
  const std::vector<unsigned char> data = RandomBytes(1024 + 64, 11);
  std::vector<std::string> portable(1025);
  for (std::size_t n = 0; n <= 1024; ++n) {
    Sha256 reference;  // through the dispatcher's own padding, whichever kernel it runs
    portable[n] = DigestWith(data.data(), n);
    reference.Update(data.data(), n);
    ASSERT_EQ(Sha256Hex(reference.Final()), portable[n]) << n << " bytes";
  }
  // Reads that end at a guard page: a kernel reading one byte too far crashes.
  GuardedBuffer guarded(1024 + 7);
  ASSERT_TRUE(guarded.ok());
  for (std::size_t offset : {0u, 1u, 3u, 7u}) {
    for (std::size_t n = 0; n <= 1024; n += (n < 200 ? 1 : 61)) {
      unsigned char* start = guarded.end() - n - offset;
      std::memcpy(start, data.data(), n);
      const checksum::ShaBlocksFn portable_blocks =
          checksum::ShaKernelFunction(ShaKernel::kPortable);
      std::uint32_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8}, got[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      portable_blocks(expected, start, n / 64);
      blocks_(got, start, n / 64);
      EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0) << n << " bytes at offset " << offset;
    }
  }
  EXPECT_EQ(portable[1024], Sha256Hex(checksum::Sha256Of(data.data(), 1024)));
}

INSTANTIATE_TEST_SUITE_P(All, ShaKernels,
                         ::testing::Values(ShaKernel::kPortable, ShaKernel::kShaNi),
                         [](const auto& info) {
                           return std::string(checksum::ShaKernelName(info.param));
                         });

TEST(ShaKernelChoice, ShaNiIsThereExactlyWhenTheCpuHasIt) {
  const bool can = checksum::CanRunShaNiKernel(checksum::HostCpuFeatures());
  EXPECT_EQ(checksum::ShaKernelFunction(ShaKernel::kShaNi) != nullptr, can);
  if (std::getenv("TAVRIN_SHA_KERNEL") == nullptr) {
    EXPECT_EQ(checksum::ActiveShaKernel(), can ? ShaKernel::kShaNi : ShaKernel::kPortable);
  }
  for (ShaKernel kernel : {ShaKernel::kPortable, ShaKernel::kShaNi}) {
    EXPECT_EQ(checksum::ShaKernelFromName(checksum::ShaKernelName(kernel)), kernel);
  }
  EXPECT_FALSE(checksum::ShaKernelFromName("sha-ni"));
}

#if !defined(_WIN32)
// The digests sha256sum prints for the same files: an independent implementation.
TEST(Sha256, AgreesWithCoreutils) {
  if (RunShell("command -v sha256sum").status != 0) GTEST_SKIP() << "no sha256sum here";
  TempTree tree;
  for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 100000u, 3u * 1024 * 1024 + 17}) {
    const std::vector<unsigned char> data = RandomBytes(size, static_cast<std::uint32_t>(size));
    const std::string bytes(data.begin(), data.end());
    const std::string name = "file" + std::to_string(size);
    tree.Write(name, bytes);
    const ShellRun run = RunShell("sha256sum " + ShellQuote(PathOf(tree.Path(name)).string()));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, 64), HexOf(bytes)) << size << " bytes";
  }
}
#endif

}  // namespace
