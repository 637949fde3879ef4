// Any bytes as the version marker: the first line is bounded, has no line end or NUL, and only
// plain file names pass as release names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "verify/release.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  const std::string line = verify::FirstLine(file);
  std::fclose(file);
  if (line.size() > verify::kMaxReleaseChars) std::abort();
  if (line.find('\n') != std::string::npos || line.find('\0') != std::string::npos) std::abort();
  if (verify::IsPlainFileName(line)) {
    if (line == "." || line == ".." || line.find_first_of("/\\:") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
