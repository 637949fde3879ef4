// How wide UTF-8 text shows on a terminal, and cutting it to a width on character boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Columns one character takes: 2 for East Asian wide and fullwidth ones (Chinese among them), 0
// for combining marks and zero-width characters, 1 for the rest.
int CharacterWidth(char32_t character);

// text made safe to draw: bytes that are not UTF-8 become U+FFFD, and control characters (line
// breaks and escape sequences from a file name among them) become "?".
std::string Drawable(std::string_view text);

// Columns the whole of Drawable(text) takes.
std::size_t DisplayWidth(std::string_view text);

// The start of Drawable(text) that fits in columns, whole characters only.
std::string KeepStart(std::string_view text, std::size_t columns);

// The end of Drawable(text) that fits in columns, whole characters only, after "..." when
// anything was cut (the end of a path names the file); empty when not even "..." fits.
std::string KeepEnd(std::string_view text, std::size_t columns);
