// The interchangeable SHA-256 block functions behind checksum::Sha256, and how one is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace checksum {

enum class ShaKernel { kPortable, kShaNi };

// Runs the compression function over count whole 64-byte blocks, updating state in place.
using ShaBlocksFn = void (*)(std::uint32_t state[8], const unsigned char* blocks,
                             std::size_t count);

// The kernel's function, or nullptr when this build or this CPU cannot run it.
ShaBlocksFn ShaKernelFunction(ShaKernel kernel);

// The kernel Sha256 uses: the one named by the environment variable TAVRIN_SHA_KERNEL
// ("portable", "shani") when set and available, else the fastest available. Chosen once.
ShaKernel ActiveShaKernel();

std::string_view ShaKernelName(ShaKernel kernel);
std::optional<ShaKernel> ShaKernelFromName(std::string_view name);

namespace internal {

// The round constants K0..K63 of FIPS 180-4, 4.2.2.
extern const std::uint32_t kSha256RoundConstants[64];

void PortableSha256Blocks(std::uint32_t state[8], const unsigned char* blocks, std::size_t count);

// The SHA extensions kernel, or nullptr when this build (not x86, or a compiler without
// per-function targets) or this CPU cannot run it.
ShaBlocksFn ShaNiKernelIfSupported();

}  // namespace internal

}  // namespace checksum
