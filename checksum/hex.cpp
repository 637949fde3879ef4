// Hex digits read through a table, since a million-line list reads 64 million of them.
#include "checksum/hex.h"

#include <cstdint>

namespace checksum {
namespace {

constexpr std::size_t kCrcDigits = 8;

// Each byte's value as a hex digit (16: no digit).
struct HexTable {
  std::uint8_t value[256];
  constexpr HexTable() : value() {
    for (int c = 0; c < 256; ++c) {
      int digit = 16;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      value[c] = static_cast<std::uint8_t>(digit);
    }
  }
};
constexpr HexTable kHexTable;

}  // namespace

int HexDigitValue(char c) {
  const int digit = kHexTable.value[static_cast<unsigned char>(c)];
  return digit < 16 ? digit : -1;
}

std::string CrcHex(Crc32 crc, HexLetters letters) {
  const char* digits = letters == HexLetters::kLower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string hex(kCrcDigits, '0');
  for (std::size_t i = kCrcDigits; i-- > 0; crc >>= 4) hex[i] = digits[crc & 15];
  return hex;
}

std::optional<Crc32> ParseCrcHex(std::string_view digits) {
  if (digits.size() != kCrcDigits) return std::nullopt;
  Crc32 value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<Crc32>(digit);
  }
  return value;
}

}  // namespace checksum
