// Reading a file's bytes in place on Windows: not done yet. A fault in a mapped view (a file cut
// short, a disk error) arrives as a structured exception, which MinGW's compilers cannot catch,
// so every range is read with ReadFile, as before mapping existed.
#include "platform/backend.h"

namespace platform {
namespace backend {

bool UseMapped(std::FILE* /*stream*/, std::uint64_t /*offset*/, std::size_t /*length*/,
               const std::function<void(const unsigned char* bytes)>& /*use*/) {
  return false;
}

}  // namespace backend
}  // namespace platform
