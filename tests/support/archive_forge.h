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
  // The sizes given as an archiver gives those of a member of 4 GiB or more: 0xFFFFFFFF in both
  // headers, the real ones in a zip64 extra field.
  bool zip64_sizes = false;
  // The place of an earlier member whose local header and data this member's directory record
  // points at, instead of data of its own, as a zip bomb's many records share one stream (the
  // names must then be of one length, as the local header is the other's); -1: its own data.
  int shares_data_of = -1;
};

// A zip archive (each member under 4 GiB compressed and plain; zip64_sizes only says so).
std::string ZipOf(const std::vector<ZipMember>& members);
