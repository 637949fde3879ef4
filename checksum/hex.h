// Checksums as hex text, the one way every list, manifest, report and text writes and reads
// them: a CRC-32 as exactly 8 digits, SHA-256 as 64 (sha256.h), either case read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checksum/crc32.h"

namespace checksum {

// The value of one hex digit of either case, -1 for any other byte.
int HexDigitValue(char c);

enum class HexLetters { kLower, kUpper };

// The CRC as 8 hex digits, leading zeros kept: lower case as sha256sum-style lists and the JSON
// reports write it, upper case as SFV and the window's texts do.
std::string CrcHex(Crc32 crc, HexLetters letters = HexLetters::kLower);

// Exactly 8 hex digits of either case; anything else (a sign, a space, "0x", fewer or more
// digits) is none.
std::optional<Crc32> ParseCrcHex(std::string_view digits);

}  // namespace checksum
