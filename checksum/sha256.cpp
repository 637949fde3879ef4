// Streaming SHA-256: padding, lengths and hex, over whichever block function this CPU runs best.
#include "checksum/sha256.h"

#include "checksum/hex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "checksum/sha256_kernels.h"

namespace checksum {
namespace {

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

ShaKernel ChooseShaKernel() {
  if (const char* forced = std::getenv("TAVRIN_SHA_KERNEL")) {
    const std::optional<ShaKernel> kernel = ShaKernelFromName(forced);
    if (kernel && ShaKernelFunction(*kernel) != nullptr) return *kernel;
  }
  return ShaKernelFunction(ShaKernel::kShaNi) != nullptr ? ShaKernel::kShaNi : ShaKernel::kPortable;
}

void RunBlocks(std::uint32_t state[8], const unsigned char* blocks, std::size_t count) {
  static const ShaBlocksFn kernel = ShaKernelFunction(ActiveShaKernel());
  kernel(state, blocks, count);
}

}  // namespace

ShaBlocksFn ShaKernelFunction(ShaKernel kernel) {
  switch (kernel) {
    case ShaKernel::kPortable:
      return internal::PortableSha256Blocks;
    case ShaKernel::kShaNi: {
      static const ShaBlocksFn shani = internal::ShaNiKernelIfSupported();
      return shani;
    }
  }
  return nullptr;
}

ShaKernel ActiveShaKernel() {
  static const ShaKernel chosen = ChooseShaKernel();
  return chosen;
}

std::string_view ShaKernelName(ShaKernel kernel) {
  return kernel == ShaKernel::kShaNi ? "shani" : "portable";
}

std::optional<ShaKernel> ShaKernelFromName(std::string_view name) {
  for (ShaKernel kernel : {ShaKernel::kPortable, ShaKernel::kShaNi}) {
    if (ShaKernelName(kernel) == name) return kernel;
  }
  return std::nullopt;
}

void Sha256::Init() {
  std::memcpy(m_state, kInitialState, sizeof m_state);
  m_filled = 0;
  m_total = 0;
}

void Sha256::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  m_total += size;
  if (m_filled != 0) {
    const std::size_t take = std::min(size, sizeof m_block - m_filled);
    std::memcpy(m_block + m_filled, bytes, take);
    m_filled += take;
    bytes += take;
    size -= take;
    if (m_filled < sizeof m_block) return;
    RunBlocks(m_state, m_block, 1);
    m_filled = 0;
  }
  // Whole blocks straight from the caller's buffer: no copy for the bulk of a file.
  if (size >= sizeof m_block) {
    RunBlocks(m_state, bytes, size / sizeof m_block);
    bytes += size / sizeof m_block * sizeof m_block;
    size %= sizeof m_block;
  }
  if (size != 0) std::memcpy(m_block, bytes, size);
  m_filled = size;
}

Sha256Digest Sha256::Final() {
  const std::uint64_t bits = m_total * 8;
  unsigned char padding[sizeof m_block + 8] = {0x80};
  // The 0x80 byte, zeros up to 56 mod 64, then the length in bits, big-endian.
  const std::size_t zeros_to = m_filled < 56 ? 56 - m_filled : 120 - m_filled;
  for (int i = 0; i < 8; ++i) {
    padding[zeros_to + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  }
  const std::uint64_t total = m_total;
  Update(padding, zeros_to + 8);
  m_total = total;
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    for (int b = 0; b < 4; ++b) {
      digest[4 * i + b] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * b));
    }
  }
  return digest;
}

Sha256Digest Sha256Of(const void* data, std::size_t size) {
  Sha256 sha;
  sha.Update(data, size);
  return sha.Final();
}

std::string Sha256Hex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (const std::uint8_t byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

std::optional<Sha256Digest> ParseSha256Hex(std::string_view text) {
  Sha256Digest digest;
  if (text.size() != 2 * digest.size()) return std::nullopt;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

}  // namespace checksum
