// A catalogue: the relative path and CRC-32 of every file of one installation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace catalogue {

// Keys are paths below the game directory, each beginning with "/", as UTF-16 code units;
// std::u16string orders them by unsigned code units, a proper prefix first. Values are CRC-32s.
using Catalogue = std::map<std::u16string, std::uint32_t>;

}  // namespace catalogue
