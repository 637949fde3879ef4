// Display widths of Unicode characters (East Asian Width, wide and fullwidth ranges).
#include "cli/display_width.h"

#include <iterator>
#include <vector>

#include "utf8.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Wide (W) and fullwidth (F) blocks that file names meet: CJK, kana, Hangul, fullwidth forms,
// emoji. Unlisted characters count as one column, which errs towards a shorter line.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Combining marks and zero-width characters: drawn on the character before them.
constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t character) {
  for (const Range& range : ranges) {
    if (character >= range.first && character <= range.last) return true;
  }
  return false;
}

bool IsControl(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

std::vector<char32_t> Characters(std::string_view text) {
  const std::string valid = utf8::replace_invalid(text);
  std::vector<char32_t> characters;
  utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(characters));
  for (char32_t& character : characters) {
    if (IsControl(character)) character = U'?';
  }
  return characters;
}

std::string Encode(std::vector<char32_t>::const_iterator first,
                   std::vector<char32_t>::const_iterator last) {
  std::string text;
  utf8::utf32to8(first, last, std::back_inserter(text));
  return text;
}

}  // namespace

int CharacterWidth(char32_t character) {
  if (InRanges(kZero, character)) return 0;
  return InRanges(kWide, character) ? 2 : 1;
}

std::string Drawable(std::string_view text) {
  const std::vector<char32_t> characters = Characters(text);
  return Encode(characters.begin(), characters.end());
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char32_t character : Characters(text)) width += CharacterWidth(character);
  return width;
}

std::string KeepStart(std::string_view text, std::size_t columns) {
  const std::vector<char32_t> characters = Characters(text);
  std::size_t used = 0;
  auto end = characters.begin();
  while (end != characters.end() && used + CharacterWidth(*end) <= columns) {
    used += CharacterWidth(*end);
    ++end;
  }
  return Encode(characters.begin(), end);
}

std::string KeepEnd(std::string_view text, std::size_t columns) {
  static constexpr std::string_view kEllipsis = "...";
  const std::vector<char32_t> characters = Characters(text);
  std::size_t width = 0;
  for (const char32_t character : characters) width += CharacterWidth(character);
  if (width <= columns) return Encode(characters.begin(), characters.end());
  if (columns < kEllipsis.size()) return {};
  const std::size_t room = columns - kEllipsis.size();
  std::size_t used = 0;
  auto start = characters.end();
  while (start != characters.begin() && used + CharacterWidth(*(start - 1)) <= room) {
    --start;
    used += CharacterWidth(*start);
  }
  // A combining mark kept without its base character would join the dots.
  while (start != characters.end() && CharacterWidth(*start) == 0) ++start;
  return std::string(kEllipsis) + Encode(start, characters.end());
}
