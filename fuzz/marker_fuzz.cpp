// Any bytes as the version marker: the first line is bounded, has no line end or NUL, and only
// plain file names pass as release names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "verify/release.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line =
      verify::FirstLineOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (line.size() > verify::kMaxReleaseChars) std::abort();
  if (line.find('\n') != std::string::npos || line.find('\0') != std::string::npos) std::abort();
  if (verify::IsPlainFileName(line)) {
    if (line == "." || line == ".." || line.find_first_of("/\\:") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
