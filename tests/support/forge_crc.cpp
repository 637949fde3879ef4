// After four more bytes a CRC register depends only on the four table indices used, and the top
// byte of each table entry is unique, so the indices can be solved for from the end backwards.
#include "support/forge_crc.h"

#include "checksum/crc32.h"

std::string WithCrc(const std::string& data, std::uint32_t target) {
  const checksum::CrcTable& table = checksum::StandardCrcTable();
  int index_by_top[256];
  for (int i = 0; i < 256; ++i) index_by_top[table[i] >> 24] = i;
  int indices[4];
  std::uint32_t x = ~target;
  for (int k = 3; k >= 0; --k) {
    indices[k] = index_by_top[x >> 24];
    x = (x ^ table[indices[k]]) << 8;
  }
  std::uint32_t reg = ~checksum::Crc32Of(data.data(), data.size());
  std::string out = data;
  for (int index : indices) {
    out.push_back(static_cast<char>((reg ^ index) & 0xFF));
    reg = (reg >> 8) ^ table[index];
  }
  return out;
}
