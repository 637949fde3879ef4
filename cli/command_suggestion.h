// The command a mistyped one was probably meant to be ("analyze", "verfy", "crc32").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How many single-character edits (insert, delete, replace, swap two neighbours) turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The command of commands closest to word, the first of them on a tie; nothing when none is
// close: at most two edits away, and fewer edits than word has characters (so that "x" is
// nobody's typo).
std::optional<std::string> ClosestCommand(std::string_view word,
                                          const std::vector<std::string>& commands);
