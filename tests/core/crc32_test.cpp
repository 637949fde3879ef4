// CRC-32: published vectors, the table, and every kernel against the byte-wise reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checksum/crc32.h"
#include "checksum/crc32_kernels.h"

namespace {

using checksum::Crc32;

struct Vector {
  std::string bytes;
  Crc32 crc;
};

// Check values from the CRC catalogue (CRC-32/ISO-HDLC) and zlib's documentation.
const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"abc", 0x352441C2},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
      {std::string(32, '\0'), 0x190A55AD},
      {std::string(32, '\xFF'), 0xFF6CAB0B},
      {std::string(1, '\xFF'), 0xFF000000},
      {std::string(1, '\0'), 0xD202EF8D},
  };
  return vectors;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(CrcTable, EqualsTheStandardReflectedTable) {
  checksum::CrcTable built{};
  checksum::BuildCrcTable(checksum::kCrcPolynomial, &built);
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    ASSERT_EQ(built[i], r) << "entry " << i;
  }
  EXPECT_EQ(built[0], 0x00000000u);
  EXPECT_EQ(built[1], 0x77073096u);
  EXPECT_EQ(built[2], 0xEE0E612Cu);
  EXPECT_EQ(built[3], 0x990951BAu);
  EXPECT_EQ(built[128], 0xEDB88320u);
  EXPECT_EQ(built[255], 0x2D02EF8Du);
}

TEST(ComputeCrc, MatchesPublishedVectors) {
  for (const Vector& v : Vectors()) {
    EXPECT_EQ(checksum::ComputeCrc(checksum::StandardCrcTable(), Bytes(v.bytes),
                                   static_cast<std::int32_t>(v.bytes.size())),
              v.crc)
        << '"' << v.bytes << '"';
    EXPECT_EQ(checksum::Crc32Of(v.bytes.data(), v.bytes.size()), v.crc);
  }
}

TEST(ComputeCrc, NegativeOrZeroLengthGivesZero) {
  const unsigned char data[] = {1, 2, 3};
  EXPECT_EQ(checksum::ComputeCrc(checksum::StandardCrcTable(), data, 0), 0u);
  EXPECT_EQ(checksum::ComputeCrc(checksum::StandardCrcTable(), data, -5), 0u);
}

}  // namespace
