// Bytes that look like a file's contents and are the same on every run: n bytes drawn from a
// generator seeded with seed, so that a failing case can be made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

inline std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}
