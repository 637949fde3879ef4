// CRC-32 values as hex text: the digits every list, manifest and report writes, and what a line
// read back may hold.
#include <gtest/gtest.h>

#include "checksum/hex.h"

namespace {

using checksum::CrcHex;
using checksum::HexLetters;
using checksum::ParseCrcHex;

TEST(CrcHex, KeepsLeadingZerosInEitherCase) {
  struct Case {
    checksum::Crc32 crc;
    const char* lower;
    const char* upper;
  };
  for (const Case& c :
       {Case{0, "00000000", "00000000"}, Case{0x0000000A, "0000000a", "0000000A"},
        Case{0xCBF43926, "cbf43926", "CBF43926"}, Case{0xFFFFFFFF, "ffffffff", "FFFFFFFF"}}) {
    EXPECT_EQ(CrcHex(c.crc), c.lower);
    EXPECT_EQ(CrcHex(c.crc, HexLetters::kUpper), c.upper);
    EXPECT_EQ(ParseCrcHex(c.lower), c.crc);
    EXPECT_EQ(ParseCrcHex(c.upper), c.crc);
  }
  EXPECT_EQ(ParseCrcHex("cBf43926"), 0xCBF43926u);
}

TEST(CrcHex, ReadsExactlyEightDigits) {
  for (const char* text : {"", "cbf4392", "cbf439260", "0xcbf439", " cbf4392", "cbf4392 ",
                           "cbf4392g", "+bf43926", "-bf43926",
                           "cbf4\x00"
                           "926"}) {
    EXPECT_FALSE(ParseCrcHex(text).has_value()) << '"' << text << '"';
  }
  EXPECT_FALSE(ParseCrcHex(std::string_view("cbf4\0926", 8)).has_value());
}

}  // namespace
