// Checksum lists: the text form that `crc` and `show` print and `crc --check` reads back, one
// "crc  name" line per file, with names escaped as coreutils' checksum tools escape theirs; and
// SFV lists, one "name CRC" line per file, as the SFV tools of Windows write them.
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

// ---- SFV lists --------------------------------------------------------------------------------
// "name CRC" per line: the CRC-32 as 8 hex digits in the last field, after white space; a line
// beginning with ";" is a comment. SFV has no escapes, so a name is the bytes before the CRC, and
// the SFV tools of Windows separate folders with "\".

// Whether an SFV line can hold name so that ParseSfvLine gives it back: not empty, no control
// character, no ";" first (a comment), no white space first or last (a reader trims it), and no
// backslash unless backslash_separates (a reader takes "\" for a folder separator; on Windows it
// is one, elsewhere it would be read back as a different name).
bool SfvCanHold(std::string_view name, bool backslash_separates);

// The SFV line for one file, without its line end: the name, a space, 8 upper-case hex digits.
std::string FormatSfvLine(Crc32 crc, std::string_view name);

// Reads one SFV line, its line end already cut off (and a carriage return before it). The CRC is
// the last field, hex digits of either case, after one or more spaces or tabs; white space after
// it is passed over. The name is what comes before, every "\" turned into "/" so that a list
// written on Windows names the same files elsewhere. Nothing for a line without such a CRC or
// without a name, and for a comment.
std::optional<ListEntry> ParseSfvLine(std::string_view line);

}  // namespace checksum
