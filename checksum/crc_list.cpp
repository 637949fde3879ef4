// Formatting, parsing and escaping of checksum list lines.
#include "checksum/crc_list.h"

#include <cstdio>

namespace checksum {
namespace {

constexpr std::size_t kHexDigits = 8;

bool HasLineBreak(std::string_view name) { return name.find_first_of("\n\r") != name.npos; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Crc32> ParseHex(std::string_view digits) {
  if (digits.size() != kHexDigits) return std::nullopt;
  Crc32 value = 0;
  for (const char c : digits) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<Crc32>(digit);
  }
  return value;
}

}  // namespace

bool NeedsEscape(std::string_view name) { return name.find_first_of("\\\n\r") != name.npos; }

std::string EscapeName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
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
    switch (text[i]) {
      case '\\':
        name += '\\';
        break;
      case 'n':
        name += '\n';
        break;
      case 'r':
        name += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return name;
}

std::string FormatListLine(Crc32 crc, std::string_view name) {
  char hex[kHexDigits + 1];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
  if (!NeedsEscape(name)) return std::string(hex) + "  " + std::string(name);
  return "\\" + std::string(hex) + "  " + EscapeName(name);
}

std::optional<ListEntry> ParseListLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  // "crc", a space, a space or "*", at least one character of the name.
  if (line.size() < kHexDigits + 3 || line[kHexDigits] != ' ') return std::nullopt;
  if (line[kHexDigits + 1] != ' ' && line[kHexDigits + 1] != '*') return std::nullopt;
  const std::optional<Crc32> crc = ParseHex(line.substr(0, kHexDigits));
  if (!crc) return std::nullopt;
  const std::string_view text = line.substr(kHexDigits + 2);
  std::optional<std::string> name =
      escaped ? UnescapeName(text) : std::optional<std::string>(std::string(text));
  // A name with a zero byte would open the file named by its first part.
  if (!name || name->find('\0') != std::string::npos) return std::nullopt;
  return ListEntry{*crc, std::move(*name)};
}

std::string ReportName(std::string_view name) {
  if (!HasLineBreak(name)) return std::string(name);
  return "\\" + EscapeName(name);
}

}  // namespace checksum
