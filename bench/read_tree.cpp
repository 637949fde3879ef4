// The floor for crc, export and verify: read every file below a directory (or one file) once, in
// the walk's order and chunk size, opened as the tool opens the files it checksums, with read()
// into one page-aligned buffer, computing nothing. With -j N, N threads share the work the
// way the tool's workers do: whole files, and ranges of the large ones.
//   usage: read_tree [-j N] PATH
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/walk.h"
#include "checksum/file_crc.h"
#include "checksum/parallel_crc.h"
#include "platform/path_text.h"

namespace {

struct Piece {
  platform::NativePath path;
  std::uint64_t offset = 0;
  std::uint64_t length = UINT64_MAX;  // to the end
};

std::vector<Piece> Pieces(const platform::NativePath& root, bool split) {
  std::vector<platform::NativePath> files;
  if (platform::KindOf(root) == platform::PathKind::kRegular) {
    files.push_back(root);
  } else {
    catalogue::ForEachFile(
        root, [&](const platform::NativePath& path) { files.push_back(path); }, nullptr);
  }
  std::vector<Piece> pieces;
  for (const platform::NativePath& path : files) {
    // One thread reads every file whole and needs no sizes (a system call each).
    const std::int64_t size = split ? platform::PathSize(path) : 0;
    if (size < static_cast<std::int64_t>(checksum::kSplitBytes)) {
      pieces.push_back({path});
      continue;
    }
    for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(size); at += checksum::kRangeBytes) {
      pieces.push_back({path, at, checksum::kRangeBytes});
    }
  }
  return pieces;
}

std::uint64_t Read(const Piece& piece, unsigned char* buffer) {
  platform::Error error;
  std::int64_t size = -1;
  // Opened as the tool opens the files it checksums, so that only the checksum differs.
  platform::File file = platform::OpenForChunks(piece.path, checksum::kChunkBytes, &size, &error);
  if (!file) return 0;
  if (piece.offset > 0 && !file.Seek(static_cast<std::int64_t>(piece.offset)).ok()) return 0;
  std::uint64_t bytes = 0;
  while (bytes < piece.length) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(checksum::kChunkBytes, piece.length - bytes));
    const std::size_t got = file.Read(buffer, want, &error);
    bytes += got;
    if (got < want) break;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned jobs = 1;
  int arg = 1;
  if (argc == 4 && std::strcmp(argv[1], "-j") == 0) {
    jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
    arg = 3;
  }
  if (argc != arg + 1) {
    std::fprintf(stderr, "usage: read_tree [-j N] PATH\n");
    return 2;
  }
  const std::vector<Piece> pieces = Pieces(platform::FromUtf8(argv[arg]), jobs > 1);
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> total{0};
  auto work = [&] {
    // The program's own buffer, so that plain reading is measured on the same alignment.
    const checksum::ChunkBuffer buffer = checksum::NewChunkBuffer();
    for (std::size_t i; (i = next++) < pieces.size();) total += Read(pieces[i], buffer.get());
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < jobs; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  std::printf("%llu bytes\n", static_cast<unsigned long long>(total.load()));
  return 0;
}
