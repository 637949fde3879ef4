// Formatting, parsing and escaping of checksum list lines.
#include "checksum/crc_list.h"

#include <cstdio>

#include "checksum/hex.h"

namespace checksum {
namespace {

constexpr std::size_t kHexDigits = 8;
constexpr std::string_view kBlanks = " \t";

bool HasLineBreak(std::string_view name) { return name.find_first_of("\n\r") != name.npos; }

// The letters of the C escapes \a (7) to \r (13), in the order of the characters.
constexpr std::string_view kEscapeLetters = "abtnvfr";

// How many bytes of the control character at name[i]: 1 for C0 and DEL, 2 for a C1 control
// (U+0080..U+009F, which a terminal may take as the start of a sequence), 0 for anything else.
std::size_t ControlBytesAt(std::string_view name, std::size_t i) {
  const auto byte = static_cast<unsigned char>(name[i]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte != 0xC2 || i + 1 >= name.size()) return 0;
  const auto next = static_cast<unsigned char>(name[i + 1]);
  return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

// The letter of c's C escape, or '\0' when it has none.
char EscapeLetter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 7 && byte <= 13 ? kEscapeLetters[byte - 7] : '\0';
}

// The control character a C escape letter stands for, or '\0'.
char ControlOfLetter(char letter) {
  const std::size_t at = kEscapeLetters.find(letter);
  return at == kEscapeLetters.npos ? '\0' : static_cast<char>(7 + at);
}

void AppendOctal(char c, std::string* out) {
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
  *out += octal;
}

// The byte of three octal digits at text[i] ("033" after a backslash), if they are there.
std::optional<char> OctalAt(std::string_view text, std::size_t i) {
  if (i + 3 > text.size() || text[i] < '0' || text[i] > '3') return std::nullopt;
  int value = 0;
  for (std::size_t k = i; k < i + 3; ++k) {
    if (text[k] < '0' || text[k] > '7') return std::nullopt;
    value = value * 8 + (text[k] - '0');
  }
  return static_cast<char>(value);
}

}  // namespace

bool NeedsEscape(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' || ControlBytesAt(name, i) > 0) return true;
  }
  return false;
}

std::string EscapeName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::size_t control = ControlBytesAt(name, i);
    if (name[i] == '\\') {
      escaped += "\\\\";
    } else if (control == 0) {
      escaped += name[i];
    } else if (const char letter = EscapeLetter(name[i]); control == 1 && letter != '\0') {
      escaped += '\\';
      escaped += letter;
    } else {
      for (std::size_t k = 0; k < control; ++k) AppendOctal(name[i + k], &escaped);
      i += control - 1;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeName(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    if (const std::optional<char> byte = OctalAt(text, i)) {
      name += *byte;
      i += 2;
    } else if (text[i] == '\\') {
      name += '\\';
    } else if (const char control = ControlOfLetter(text[i])) {
      name += control;
    } else {
      return std::nullopt;
    }
  }
  return name;
}

std::string FormatListLine(Crc32 crc, std::string_view name) {
  const std::string hex = CrcHex(crc);
  if (!NeedsEscape(name)) return hex + "  " + std::string(name);
  return "\\" + std::string(hex) + "  " + EscapeName(name);
}

std::optional<ListEntry> ParseListLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  // "crc", a space, a space or "*", at least one character of the name.
  if (line.size() < kHexDigits + 3 || line[kHexDigits] != ' ') return std::nullopt;
  if (line[kHexDigits + 1] != ' ' && line[kHexDigits + 1] != '*') return std::nullopt;
  const std::optional<Crc32> crc = ParseCrcHex(line.substr(0, kHexDigits));
  if (!crc) return std::nullopt;
  const std::string_view text = line.substr(kHexDigits + 2);
  std::optional<std::string> name =
      escaped ? UnescapeName(text) : std::optional<std::string>(std::string(text));
  // A name with a zero byte would open the file named by its first part.
  if (!name || name->find('\0') != std::string::npos) return std::nullopt;
  return ListEntry{*crc, std::move(*name)};
}

bool SfvCanHold(std::string_view name, bool backslash_separates) {
  if (name.empty() || name.front() == ';') return false;
  if (kBlanks.find(name.front()) != kBlanks.npos || kBlanks.find(name.back()) != kBlanks.npos) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (ControlBytesAt(name, i) > 0 || (name[i] == '\\' && !backslash_separates)) return false;
  }
  return true;
}

std::string FormatSfvLine(Crc32 crc, std::string_view name) {
  return std::string(name) + " " + CrcHex(crc, HexLetters::kUpper);
}

std::optional<ListEntry> ParseSfvLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty() && line.front() == ';') return std::nullopt;
  const std::size_t end = line.find_last_not_of(kBlanks);
  if (end == line.npos || end + 1 < kHexDigits) return std::nullopt;
  const std::size_t crc_at = end + 1 - kHexDigits;
  const std::optional<Crc32> crc = ParseCrcHex(line.substr(crc_at, kHexDigits));
  if (!crc || crc_at == 0 || kBlanks.find(line[crc_at - 1]) == kBlanks.npos) return std::nullopt;
  const std::size_t name_end = line.find_last_not_of(kBlanks, crc_at - 1);
  if (name_end == line.npos) return std::nullopt;
  std::string name(line.substr(0, name_end + 1));
  if (name.find('\0') != std::string::npos) return std::nullopt;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return ListEntry{*crc, std::move(name)};
}

std::string ReportName(std::string_view name) {
  if (!HasLineBreak(name)) return std::string(name);
  return "\\" + EscapeName(name);
}

}  // namespace checksum
