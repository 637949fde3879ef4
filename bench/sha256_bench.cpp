// SHA-256 throughput of each kernel over one file, read in the chunks repair and verify use, for
// comparison with `sha256sum FILE` on the same (cached) file:
//   sha256_bench FILE    -> one line per kernel: its name, the digest, seconds, GiB/s
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "checksum/file_crc.h"
#include "checksum/sha256.h"
#include "checksum/sha256_kernels.h"
#include "platform/path_text.h"
#include "platform/platform.h"

namespace {

// The digest of the file with one kernel, padding done as FIPS 180-4 5.1.1 has it; false when the
// file could not be read.
bool DigestWith(checksum::ShaBlocksFn blocks, const platform::NativePath& path, std::string* hex,
                std::uint64_t* bytes) {
  platform::Error error;
  platform::File file = platform::OpenForReading(path, &error);
  if (!file) return false;
  std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[checksum::kChunkBytes + 128]);
  std::size_t got = 0;
  *bytes = 0;
  do {
    got = file.Read(buffer.get(), checksum::kChunkBytes, &error);
    if (!error.ok()) return false;
    *bytes += got;
    if (got == checksum::kChunkBytes) blocks(state, buffer.get(), got / 64);
  } while (got == checksum::kChunkBytes);
  // The last chunk's whole blocks, then the padded tail.
  blocks(state, buffer.get(), got / 64);
  unsigned char* tail = buffer.get() + got / 64 * 64;
  std::size_t tail_size = got % 64;
  tail[tail_size++] = 0x80;
  while (tail_size % 64 != 56) tail[tail_size++] = 0;
  for (int i = 7; i >= 0; --i)
    tail[tail_size++] = static_cast<unsigned char>((*bytes * 8) >> (8 * i));
  blocks(state, tail, tail_size / 64);
  checksum::Sha256Digest digest;
  for (int i = 0; i < 32; ++i) {
    digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
  }
  *hex = checksum::Sha256Hex(digest);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sha256_bench FILE\n");
    return 2;
  }
  const platform::NativePath path = platform::FromUtf8(argv[1]);
  for (const checksum::ShaKernel kernel :
       {checksum::ShaKernel::kPortable, checksum::ShaKernel::kShaNi}) {
    const checksum::ShaBlocksFn blocks = checksum::ShaKernelFunction(kernel);
    const std::string name(checksum::ShaKernelName(kernel));
    if (blocks == nullptr) {
      std::printf("%-8s not available on this CPU\n", name.c_str());
      continue;
    }
    std::string hex;
    std::uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!DigestWith(blocks, path, &hex, &bytes)) {
      std::fprintf(stderr, "sha256_bench: %s: cannot be read\n", argv[1]);
      return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-8s %s  %.3f s  %.2f GiB/s\n", name.c_str(), hex.c_str(), seconds,
                static_cast<double>(bytes) / seconds / (1u << 30));
  }
  return 0;
}
