// Checksum lists: the text form that `crc` and `show` print and `crc --check` reads back, one
// "crc  name" line per file, with names escaped as coreutils' checksum tools escape theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "checksum/crc32.h"

namespace checksum {

// One line of a list: the CRC-32 and the name as the file system spells it (UTF-8, unescaped).
struct ListEntry {
  Crc32 crc = 0;
  std::string name;
};

// Whether name holds a character that cannot stand in a line as it is: a backslash or a control
// character (a line break, or one that would drive a terminal: ESC, DEL, the C1 controls).
bool NeedsEscape(std::string_view name);

// name with each backslash written "\\", each line feed "\n" and each carriage return "\r", as
// coreutils writes them; the other control characters as C escapes too ("\t", "\033", and the
// two bytes of a C1 control as "\302\233"), so that no name printed can drive a terminal.
std::string EscapeName(std::string_view name);

// The inverse of EscapeName; nothing when text holds a backslash that starts no known escape.
std::optional<std::string> UnescapeName(std::string_view text);

// The line for one file, without its line end: 8 lower-case hex digits, two spaces, the name;
// when NeedsEscape(name), the name escaped and the whole line marked by a leading backslash.
std::string FormatListLine(Crc32 crc, std::string_view name);

// Reads one line, its line end already cut off (a carriage return left before it is dropped too,
// for lists written on Windows). Accepts what FormatListLine writes, with hex digits of either
// case and "*" for the second space (binary mode, as sha256sum -b writes it). Nothing for
// anything else: a short or non-hex CRC, a missing separator, an empty name, a bad escape.
std::optional<ListEntry> ParseListLine(std::string_view line);

// The name as a check report shows it: escaped and marked by a leading backslash when it holds a
// line break (the report must stay one line per file), otherwise as it is.
std::string ReportName(std::string_view name);

}  // namespace checksum
