// SHA-256 (FIPS 180-4), streamed: Update over pieces of any size gives the digest of their
// concatenation. The block function is chosen once for this CPU (sha256_kernels.h).
//
//   checksum::Sha256 sha;
//   while (n = read(buffer)) sha.Update(buffer, n);
//   const checksum::Sha256Digest digest = sha.Final();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace checksum {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256() { Init(); }
  // Starts a new message; a finished one can be reused.
  void Init();
  void Update(const void* data, std::size_t size);
  // The digest of every byte given since Init; Init must be called before the next Update.
  Sha256Digest Final();

 private:
  std::uint32_t m_state[8];
  unsigned char m_block[64];
  std::size_t m_filled = 0;   // bytes waiting in m_block
  std::uint64_t m_total = 0;  // bytes given since Init
};

// The digest of one buffer.
Sha256Digest Sha256Of(const void* data, std::size_t size);

// 64 lower-case hex digits, as sha256sum prints a digest.
std::string Sha256Hex(const Sha256Digest& digest);

// The digest written as 64 hex digits of either case; nothing for anything else.
std::optional<Sha256Digest> ParseSha256Hex(std::string_view text);

}  // namespace checksum
