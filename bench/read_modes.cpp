// An experiment, not a tool of the program: ways of getting a cached file's bytes to the CRC-32
// (read into a page-aligned buffer, pread at offsets, windows mapped with mmap), each with a chunk
// or window size, over one file by N threads taking 4 MiB ranges in turn. Prints the CRC (every
// mode must agree) and the seconds, so that modes can be compared under the same load.
//   usage: read_modes MODE CHUNK_KIB THREADS FILE [crc|nocrc]
//   MODE: read | pread | mmap | mmap-populate | mmap-huge
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "checksum/crc32.h"
#include "checksum/crc32_combine.h"

namespace {

constexpr std::uint64_t kRange = std::uint64_t{4} << 20;

struct Setup {
  std::string mode;
  std::size_t chunk = 0;
  bool crc = true;
  int fd = -1;
  std::uint64_t size = 0;
};

checksum::Crc32 Consume(const Setup& setup, checksum::Crc32 crc, const void* data, std::size_t n) {
  if (setup.crc) return checksum::Crc32Extend(crc, data, n);
  // Touch one byte a cache line so that the pages are really read.
  const auto* bytes = static_cast<const unsigned char*>(data);
  unsigned sum = crc;
  for (std::size_t i = 0; i < n; i += 64) sum += bytes[i];
  return sum;
}

checksum::Crc32 ReadRange(const Setup& setup, unsigned char* buffer, std::uint64_t offset,
                          std::uint64_t length) {
  checksum::Crc32 crc = 0;
  if (setup.mode == "read") lseek(setup.fd, static_cast<off_t>(offset), SEEK_SET);
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(setup.chunk, length - done));
    const ssize_t got = setup.mode == "read"
                            ? read(setup.fd, buffer, want)
                            : pread(setup.fd, buffer, want, static_cast<off_t>(offset + done));
    if (got <= 0) break;
    crc = Consume(setup, crc, buffer, static_cast<std::size_t>(got));
    done += static_cast<std::uint64_t>(got);
  }
  return crc;
}

checksum::Crc32 MapRange(const Setup& setup, std::uint64_t offset, std::uint64_t length) {
  checksum::Crc32 crc = 0;
  int flags = MAP_SHARED;
  if (setup.mode == "mmap-populate") flags |= MAP_POPULATE;
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(setup.chunk, length - done));
    void* view = mmap(nullptr, want, PROT_READ, flags, setup.fd, static_cast<off_t>(offset + done));
    if (view == MAP_FAILED) {
      std::perror("mmap");
      std::exit(1);
    }
    if (setup.mode == "mmap") madvise(view, want, MADV_SEQUENTIAL);
    if (setup.mode == "mmap-huge") madvise(view, want, MADV_HUGEPAGE | MADV_POPULATE_READ);
    crc = Consume(setup, crc, view, want);
    munmap(view, want);
    done += want;
  }
  return crc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: read_modes MODE CHUNK_KIB THREADS FILE [crc|nocrc]\n");
    return 2;
  }
  Setup setup;
  setup.mode = argv[1];
  setup.chunk = std::strtoull(argv[2], nullptr, 10) * 1024;
  const unsigned threads = static_cast<unsigned>(std::atoi(argv[3]));
  setup.crc = argc < 6 || std::strcmp(argv[5], "nocrc") != 0;
  setup.fd = open(argv[4], O_RDONLY);
  struct stat info {};
  fstat(setup.fd, &info);
  setup.size = static_cast<std::uint64_t>(info.st_size);
  const std::size_t ranges = static_cast<std::size_t>((setup.size + kRange - 1) / kRange);
  std::vector<checksum::Crc32> crcs(ranges);
  std::atomic<std::size_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  auto work = [&] {
    Setup own = setup;
    if (own.mode == "read") own.fd = open(argv[4], O_RDONLY);  // its own position
    void* raw = nullptr;
    if (posix_memalign(&raw, 4096, setup.chunk) != 0) std::exit(1);
    auto* buffer = static_cast<unsigned char*>(raw);
    for (std::size_t i; (i = next++) < ranges;) {
      const std::uint64_t offset = i * kRange;
      const std::uint64_t length = std::min(kRange, setup.size - offset);
      crcs[i] = own.mode.compare(0, 4, "mmap") == 0 ? MapRange(own, offset, length)
                                                    : ReadRange(own, buffer, offset, length);
    }
    std::free(buffer);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  checksum::Crc32 crc = 0;
  for (std::size_t i = 0; i < ranges; ++i) {
    crc = checksum::Crc32Combine(crc, crcs[i], std::min(kRange, setup.size - i * kRange));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%08x %.4f s\n", crc, seconds);
  return 0;
}
