// The CRC-32 kernels (table, slicing-by-16, PCLMULQDQ, VPCLMULQDQ) against the byte-wise
// reference, their dispatch and CPU feature decoding, and a whole-file checksum beyond 4 GiB.
// (Published vectors and the table itself are in crc32_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef TAVRIN_HAVE_ZLIB
#include <zlib.h>
#endif

#include "checksum/cpu_features.h"
#include "checksum/crc32.h"
#include "checksum/crc32_kernels.h"
#include "checksum/file_crc.h"
#include "support/temp_tree.h"

namespace {

using checksum::Crc32;
using checksum::CrcKernel;
using checksum::CrcKernelFn;

constexpr CrcKernel kAllKernels[] = {CrcKernel::kTable, CrcKernel::kSlice16, CrcKernel::kPclmul,
                                     CrcKernel::kVpclmul};

// The byte-wise reference, extending a finished CRC value (one table step per byte).
Crc32 ReferenceExtend(Crc32 crc, const unsigned char* data, std::size_t n) {
  const checksum::CrcTable& table = checksum::StandardCrcTable();
  std::uint32_t reg = ~crc;
  for (std::size_t i = 0; i < n; ++i) reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFF];
  return ~reg;
}

std::vector<unsigned char> RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> bytes(n);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng() >> 24);
  return bytes;
}

// prefix[k] = reference CRC of the first k bytes of data.
std::vector<Crc32> PrefixCrcs(const std::vector<unsigned char>& data) {
  std::vector<Crc32> prefix(data.size() + 1);
  prefix[0] = 0;
  for (std::size_t k = 0; k < data.size(); ++k) {
    prefix[k + 1] = ReferenceExtend(prefix[k], &data[k], 1);
  }
  return prefix;
}

unsigned char* AlignUp64(unsigned char* p) {
  return p + (64 - reinterpret_cast<std::uintptr_t>(p) % 64) % 64;
}

// k * VL + {-1, 0, 1, 15, 16, 17} for the vector and block widths the kernels work in.
std::vector<std::size_t> BlockBoundaryLengths() {
  std::set<std::size_t> lengths;
  for (std::size_t vl : {16, 32, 64, 128, 256, 512, 1024, 2048}) {
    for (std::size_t k : {1, 2, 3, 4, 5, 8}) {
      for (long delta : {-1L, 0L, 1L, 15L, 16L, 17L}) {
        lengths.insert(static_cast<std::size_t>(static_cast<long>(k * vl) + delta));
      }
    }
  }
  return {lengths.begin(), lengths.end()};
}

class CrcKernels : public ::testing::TestWithParam<CrcKernel> {
 protected:
  void SetUp() override {
    fn_ = checksum::KernelFunction(GetParam());
    if (fn_ == nullptr) {
      GTEST_SKIP() << "kernel " << checksum::KernelName(GetParam())
                   << " is not available on this CPU/OS/build";
    }
  }
  Crc32 Run(Crc32 crc, const unsigned char* data, std::size_t n) const { return fn_(crc, data, n); }

  CrcKernelFn fn_ = nullptr;
};

TEST_P(CrcKernels, PublishedVectors) {
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  auto bytes = [](const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
  };
  EXPECT_EQ(Run(0, nullptr, 0), 0x00000000u);
  EXPECT_EQ(Run(0, bytes("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(Run(0, bytes(fox), fox.size()), 0x414FA339u);
  const std::string zeros(32, '\0'), ones(32, '\xFF');
  EXPECT_EQ(Run(0, bytes(zeros), 32), 0x190A55ADu);
  EXPECT_EQ(Run(0, bytes(ones), 32), 0xFF6CAB0Bu);
  // A zero-length extension leaves any value unchanged.
  EXPECT_EQ(Run(0x12345678u, bytes(fox), 0), 0x12345678u);
}

TEST_P(CrcKernels, AllLengthsUpTo1024AtOffsets0To63) {
  constexpr std::size_t kMaxLength = 1024;
  const std::vector<unsigned char> pattern = RandomBytes(kMaxLength, 1);
  const std::vector<Crc32> expected = PrefixCrcs(pattern);
  ASSERT_EQ(expected[kMaxLength],
            checksum::ComputeCrc(checksum::StandardCrcTable(), pattern.data(), kMaxLength));
  // 64-byte aligned storage, so that offset o really is o bytes past a cache-line boundary.
  std::vector<unsigned char> storage(kMaxLength + 64 + 64);
  unsigned char* aligned = AlignUp64(storage.data());
  for (std::size_t offset = 0; offset < 64; ++offset) {
    std::memcpy(aligned + offset, pattern.data(), kMaxLength);
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
      ASSERT_EQ(Run(0, aligned + offset, n), expected[n])
          << "length " << n << ", offset " << offset;
    }
  }
}

TEST_P(CrcKernels, BlockBoundaryLengthsAtOffsets0To63) {
  const std::vector<std::size_t> lengths = BlockBoundaryLengths();
  const std::size_t max_length = lengths.back();
  const std::vector<unsigned char> pattern = RandomBytes(max_length, 2);
  const std::vector<Crc32> expected = PrefixCrcs(pattern);
  std::vector<unsigned char> storage(max_length + 64 + 64);
  unsigned char* aligned = AlignUp64(storage.data());
  for (std::size_t offset = 0; offset < 64; ++offset) {
    std::memcpy(aligned + offset, pattern.data(), max_length);
    for (std::size_t n : lengths) {
      ASSERT_EQ(Run(0, aligned + offset, n), expected[n])
          << "length " << n << ", offset " << offset;
    }
  }
}

TEST_P(CrcKernels, RandomStartingValues) {
  std::mt19937 rng(20240601);
  const std::vector<unsigned char> data = RandomBytes(70000, 3);
  for (int round = 0; round < 600; ++round) {
    const Crc32 start = rng();
    // Mostly short and medium lengths, now and then long ones.
    const std::size_t n = round % 10 == 0 ? rng() % 65536 : rng() % 3000;
    const std::size_t offset = rng() % (data.size() - n);
    ASSERT_EQ(Run(start, &data[offset], n), ReferenceExtend(start, &data[offset], n))
        << "start " << std::hex << start << std::dec << ", length " << n << ", offset " << offset;
  }
  // The extreme starting values.
  for (Crc32 start : {0x00000000u, 0xFFFFFFFFu}) {
    for (std::size_t n : {16u, 64u, 256u, 4096u}) {
      EXPECT_EQ(Run(start, data.data(), n), ReferenceExtend(start, data.data(), n));
    }
  }
}

TEST_P(CrcKernels, SplitAtEveryPositionOfShortInputs) {
  const std::vector<unsigned char> data = RandomBytes(600, 4);
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 200u, 511u, 600u}) {
    const Crc32 whole = ReferenceExtend(0, data.data(), n);
    for (std::size_t split = 0; split <= n; ++split) {
      const Crc32 first = Run(0, data.data(), split);
      ASSERT_EQ(Run(first, data.data() + split, n - split), whole) << n << " split at " << split;
    }
  }
}

TEST_P(CrcKernels, ChunkedStreamingEqualsOneShot) {
  const std::vector<unsigned char> data = RandomBytes(3 * 1024 * 1024 + 77, 5);
  const Crc32 whole = Run(0, data.data(), data.size());
  ASSERT_EQ(whole, ReferenceExtend(0, data.data(), data.size()));
  std::mt19937 rng(7);
  for (int pass = 0; pass < 8; ++pass) {
    Crc32 crc = 0;
    std::size_t at = 0;
    while (at < data.size()) {
      // Chunk sizes from 0 bytes to 512 KiB, biased towards the small and odd.
      const std::size_t limit = pass % 2 == 0 ? 300 : 512 * 1024;
      const std::size_t chunk = std::min<std::size_t>(rng() % (limit + 1), data.size() - at);
      crc = Run(crc, data.data() + at, chunk);
      at += chunk;
    }
    ASSERT_EQ(crc, whole) << "pass " << pass;
  }
}

// Memory with no-access guard pages right before and right after it: a read outside crashes.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size) {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
#else
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    data_pages_ = (size + page_ - 1) / page_;
    if (data_pages_ == 0) data_pages_ = 1;
    total_ = (data_pages_ + 2) * page_;
#ifdef _WIN32
    void* base = VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) return;
    DWORD old = 0;
    VirtualProtect(base, page_, PAGE_NOACCESS, &old);
    VirtualProtect(static_cast<unsigned char*>(base) + (data_pages_ + 1) * page_, page_,
                   PAGE_NOACCESS, &old);
#else
    void* base = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    mprotect(base, page_, PROT_NONE);
    mprotect(static_cast<unsigned char*>(base) + (data_pages_ + 1) * page_, page_, PROT_NONE);
#endif
    base_ = static_cast<unsigned char*>(base);
  }
  ~GuardedBuffer() {
    if (base_ == nullptr) return;
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, total_);
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  bool ok() const { return base_ != nullptr; }
  // The first readable byte (a guard page just before it).
  unsigned char* begin() const { return base_ + page_; }
  // One past the last readable byte (a guard page starts here).
  unsigned char* end() const { return base_ + (data_pages_ + 1) * page_; }

 private:
  unsigned char* base_ = nullptr;
  std::size_t page_ = 0;
  std::size_t data_pages_ = 0;
  std::size_t total_ = 0;
};

TEST_P(CrcKernels, NeverReadsOutsideTheBuffer) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 1024; ++n) lengths.push_back(n);
  for (std::size_t n : BlockBoundaryLengths()) lengths.push_back(n);
  for (std::size_t n : {4095u, 4096u, 4097u, 65535u, 65536u + 17u}) lengths.push_back(n);
  const std::size_t max_length = *std::max_element(lengths.begin(), lengths.end());
  const std::vector<unsigned char> pattern = RandomBytes(max_length, 6);
  const std::vector<Crc32> expected = PrefixCrcs(pattern);
  GuardedBuffer buffer(max_length);
  ASSERT_TRUE(buffer.ok());
  // Ending right at the guard page after it (over-reads fault)...
  std::memcpy(buffer.end() - max_length, pattern.data(), max_length);
  for (std::size_t n : lengths) {
    // The last n bytes of the copy are pattern[max_length - n, max_length): compare with a
    // fresh reference for them.
    const unsigned char* at = buffer.end() - n;
    ASSERT_EQ(Run(0, at, n), ReferenceExtend(0, at, n)) << "ending at the guard, length " << n;
  }
  // ... and starting right after the guard page before it (under-reads fault).
  std::memcpy(buffer.begin(), pattern.data(), max_length);
  for (std::size_t n : lengths) {
    ASSERT_EQ(Run(0, buffer.begin(), n), expected[n]) << "starting after the guard, length " << n;
  }
}

// Named Crc/CrcKernels.*/<kernel>, so that --gtest_filter='Crc*' selects them.
INSTANTIATE_TEST_SUITE_P(Crc, CrcKernels, ::testing::ValuesIn(kAllKernels),
                         [](const ::testing::TestParamInfo<CrcKernel>& info) {
                           return std::string(checksum::KernelName(info.param));
                         });

TEST(CrcKernelAvailability, PortableKernelsAlwaysExistAndFastOnesFollowTheCpu) {
  EXPECT_NE(checksum::KernelFunction(CrcKernel::kTable), nullptr);
  EXPECT_NE(checksum::KernelFunction(CrcKernel::kSlice16), nullptr);
#if defined(__x86_64__) || defined(__i386__)
  const checksum::CpuFeatures& cpu = checksum::HostCpuFeatures();
  EXPECT_EQ(checksum::KernelFunction(CrcKernel::kPclmul) != nullptr,
            checksum::CanRunPclmulKernel(cpu));
  EXPECT_EQ(checksum::KernelFunction(CrcKernel::kVpclmul) != nullptr,
            checksum::CanRunVpclmulKernel(cpu));
#else
  EXPECT_EQ(checksum::KernelFunction(CrcKernel::kPclmul), nullptr);
  EXPECT_EQ(checksum::KernelFunction(CrcKernel::kVpclmul), nullptr);
#endif
  for (CrcKernel kernel : kAllKernels) {
    std::printf("  kernel %-8s %s\n", std::string(checksum::KernelName(kernel)).c_str(),
                checksum::KernelFunction(kernel) ? "available" : "not available");
  }
}

TEST(CrcKernelAvailability, NamesRoundTrip) {
  for (CrcKernel kernel : kAllKernels) {
    EXPECT_EQ(checksum::KernelFromName(checksum::KernelName(kernel)), kernel);
  }
  EXPECT_FALSE(checksum::KernelFromName("").has_value());
  EXPECT_FALSE(checksum::KernelFromName("PCLMUL").has_value());
  EXPECT_FALSE(checksum::KernelFromName("avx2").has_value());
}

// --- ActiveKernel and TAVRIN_CRC_KERNEL ------------------------------------------------------
// ActiveKernel chooses once per process, so each case runs in a fresh process: a "threadsafe"
// death test re-executes this test binary for the statement, with the environment set here.

CrcKernel FastestAvailable() {
  for (CrcKernel kernel : {CrcKernel::kVpclmul, CrcKernel::kPclmul, CrcKernel::kSlice16}) {
    if (checksum::KernelFunction(kernel) != nullptr) return kernel;
  }
  return CrcKernel::kTable;
}

void SetKernelVariable(const char* value) {
#ifdef _WIN32
  _putenv_s("TAVRIN_CRC_KERNEL", value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    unsetenv("TAVRIN_CRC_KERNEL");
  } else {
    setenv("TAVRIN_CRC_KERNEL", value, 1);
  }
#endif
}

// Exits 0 when ActiveKernel() picks `expected` and Crc32Of then computes right, 1 otherwise.
[[noreturn]] void ExitWithChoice(CrcKernel expected) {
  const bool chose = checksum::ActiveKernel() == expected;
  const bool computes = checksum::Crc32Of("123456789", 9) == 0xCBF43926u;
  const std::string name(checksum::KernelName(checksum::ActiveKernel()));
  std::fprintf(stderr, "chose %s\n", name.c_str());
  std::_Exit(chose && computes ? 0 : 1);
}

class CrcActiveKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* old = std::getenv("TAVRIN_CRC_KERNEL");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override { SetKernelVariable(had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::string old_;
};

// What ActiveKernel must pick for a value of TAVRIN_CRC_KERNEL (nullptr: unset) on this machine.
// Death-test statements run in the child, so the child works this out for itself: under
// valgrind the child runs natively and sees more of the CPU than the parent does. (The loops
// below must also run the same way in both, so they do not depend on what is available.)
CrcKernel ExpectedChoice(const char* value) {
  if (value != nullptr) {
    const auto named = checksum::KernelFromName(value);
    if (named && checksum::KernelFunction(*named) != nullptr) return *named;
  }
  return FastestAvailable();
}

TEST_F(CrcActiveKernel, HonoursTheVariableForEveryAvailableKernel) {
  for (CrcKernel kernel : kAllKernels) {
    const std::string name(checksum::KernelName(kernel));
    if (checksum::KernelFunction(kernel) != nullptr) {
      EXPECT_EQ(ExpectedChoice(name.c_str()), kernel);
    }
    SetKernelVariable(name.c_str());
    EXPECT_EXIT(ExitWithChoice(ExpectedChoice(name.c_str())), ::testing::ExitedWithCode(0),
                "chose ")
        << "TAVRIN_CRC_KERNEL=" << name;
  }
}

TEST_F(CrcActiveKernel, UnsetEmptyOrUnknownGivesTheFastest) {
  SetKernelVariable(nullptr);
  EXPECT_EXIT(ExitWithChoice(FastestAvailable()), ::testing::ExitedWithCode(0), "chose ");
  for (const char* value : {"", "sse", "VPCLMUL", " slice16", "slice16 ", "crc32"}) {
    SetKernelVariable(value);
    EXPECT_EXIT(ExitWithChoice(FastestAvailable()), ::testing::ExitedWithCode(0), "chose ")
        << "TAVRIN_CRC_KERNEL='" << value << "'";
  }
}

// --- CPU feature decoding ------------------------------------------------------------------------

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

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// The decoded bits agree with what Linux read from the same CPUID leaves.
TEST(CpuFeatures, AgreesWithProcCpuinfo) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  std::set<std::string> flags;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) flags.insert(word);
    break;
  }
  if (flags.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo";
  const checksum::CpuFeatures& f = checksum::HostCpuFeatures();
  EXPECT_EQ(f.pclmulqdq, flags.count("pclmulqdq") == 1);
  EXPECT_EQ(f.ssse3, flags.count("ssse3") == 1);
  EXPECT_EQ(f.sse41, flags.count("sse4_1") == 1);
  // Linux hides the AVX-512 flags when it does not save the ZMM state.
  EXPECT_EQ(f.avx512f && f.os_avx512_state, flags.count("avx512f") == 1);
  EXPECT_EQ(f.avx512bw && f.os_avx512_state, flags.count("avx512bw") == 1);
  EXPECT_EQ(f.avx512vl && f.os_avx512_state, flags.count("avx512vl") == 1);
  if (f.os_avx_state) {
    EXPECT_EQ(f.vpclmulqdq, flags.count("vpclmulqdq") == 1);
  }
}
#endif

// --- A file beyond 4 GiB -------------------------------------------------------------------------

#if defined(TAVRIN_HAVE_ZLIB) && !defined(_WIN32)

// zlib's CRC-32 of n zero bytes, by doubling with crc32_combine64 (nothing is read).
uLong ZlibZeros(std::uint64_t n) {
  uLong result = 0;  // CRC of the zero bytes accounted so far
  uLong power = 0;   // CRC of 2^k zero bytes
  std::uint64_t power_length = 1;
  const unsigned char zero = 0;
  power = crc32(0, &zero, 1);
  for (std::uint64_t rest = n; rest != 0; rest >>= 1) {
    if (rest & 1) result = crc32_combine64(result, power, static_cast<z_off64_t>(power_length));
    power = crc32_combine64(power, power, static_cast<z_off64_t>(power_length));
    power_length <<= 1;
  }
  return result;
}

TEST(FileCrcLarge, SparseFileBeyond4GiBMatchesZlib) {
  constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
  const std::uint64_t size = k4GiB + 3 * checksum::kChunkBytes + 12345;
  struct Piece {
    std::uint64_t offset;
    std::string bytes;
  };
  const std::vector<Piece> pieces = {
      {0, "start of the file"},
      {checksum::kChunkBytes - 3, "across the first chunk boundary"},
      {(std::uint64_t{1} << 31) - 4, "across 2 GiB"},
      {k4GiB - 5, "across 4 GiB"},
      {k4GiB + 1000, std::string(5000, '\xA5')},
      {size - 7, "the end"},
  };
  TempTree tree;
  const std::string path = tree.Path("sparse.bin");
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0) << "needs a 64-bit off_t and sparse files";
  for (const Piece& piece : pieces) {
    ASSERT_EQ(pwrite(fd, piece.bytes.data(), piece.bytes.size(), static_cast<off_t>(piece.offset)),
              static_cast<ssize_t>(piece.bytes.size()));
  }
  ASSERT_EQ(close(fd), 0);

  // The same content, independently: zlib over the written pieces, crc32_combine64 over the gaps.
  uLong expected = crc32(0L, Z_NULL, 0);
  std::uint64_t at = 0;
  for (const Piece& piece : pieces) {
    ASSERT_GE(piece.offset, at);
    const std::uint64_t gap = piece.offset - at;
    expected = crc32_combine64(expected, ZlibZeros(gap), static_cast<z_off64_t>(gap));
    expected = crc32(expected, reinterpret_cast<const Bytef*>(piece.bytes.data()),
                     static_cast<uInt>(piece.bytes.size()));
    at = piece.offset + piece.bytes.size();
  }
  ASSERT_EQ(at, size);

  std::uint64_t progress = 0;
  const checksum::FileCrc result =
      checksum::CrcOfFile(path, [&progress](std::uint64_t bytes) { progress += bytes; });
  ASSERT_EQ(result.status, checksum::FileCrcStatus::kOk);
  EXPECT_EQ(result.size, size);
  EXPECT_EQ(progress, size);
  EXPECT_EQ(result.crc, static_cast<Crc32>(expected))
      << std::hex << result.crc << " vs zlib " << expected;
}

// The gap arithmetic above, checked on a size zlib can also stream.
TEST(FileCrcLarge, ZeroRunHelperMatchesStreamingZlib) {
  const std::vector<unsigned char> zeros(100000, 0);
  for (std::uint64_t n : {0u, 1u, 2u, 3u, 1000u, 65536u, 99999u}) {
    EXPECT_EQ(ZlibZeros(n), crc32(0, zeros.data(), static_cast<uInt>(n))) << n;
  }
}

#endif

}  // namespace
