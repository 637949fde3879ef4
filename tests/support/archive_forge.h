// gzip streams and zip archives made byte for byte by the tests, so that each case (stored or
// deflated, several members, an encryption flag, odd names, a cut) is exactly what the test says,
// whatever archivers the machine has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What is compressed: text repeated times times, never held whole (a GiB of log lines is fine).
struct Repeated {
  std::string text;
  std::uint64_t times = 1;
};

// A gzip stream of one member per part, in order (gzip -c a b > c writes two members).
std::string GzipOf(const std::vector<Repeated>& members);
std::string GzipOf(const std::string& data);

struct ZipMember {
  std::string name;
  Repeated data;
  bool deflated = true;    // else stored
  bool encrypted = false;  // the general-purpose flag's bit 0 only: the data is left plain
};

// A zip archive (no zip64: each member under 4 GiB compressed and plain).
std::string ZipOf(const std::vector<ZipMember>& members);
