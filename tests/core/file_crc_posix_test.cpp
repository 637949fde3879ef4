// A whole-file checksum beyond 4 GiB, on a sparse file (which only POSIX makes cheaply).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef TAVRIN_HAVE_ZLIB
#include <zlib.h>
#endif

#include "checksum/crc32.h"
#include "checksum/file_crc.h"
#include "support/temp_tree.h"

namespace {

using checksum::Crc32;

#ifdef TAVRIN_HAVE_ZLIB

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
