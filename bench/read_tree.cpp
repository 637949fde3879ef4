// The floor for export and verify: read every file below a directory once, in the walk's order
// and chunk size, from one reusable buffer, computing nothing. usage: read_tree DIR
#include <cstdio>
#include <vector>

#include "catalogue/walk.h"
#include "checksum/file_crc.h"
#include "platform/path_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_tree DIR\n");
    return 2;
  }
  std::vector<unsigned char> buffer(checksum::kChunkBytes);
  unsigned long long bytes = 0;
  catalogue::ForEachFile(
      platform::FromUtf8(argv[1]),
      [&](const platform::NativePath& path) {
        platform::ErrorCode error = 0;
        platform::File file = platform::OpenForReading(path, &error);
        if (!file) return;
        while (std::size_t got = file.Read(buffer.data(), buffer.size(), &error)) bytes += got;
      },
      nullptr);
  std::printf("%llu bytes\n", bytes);
  return 0;
}
