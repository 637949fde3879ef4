// C stream reading and writing shared by every system, with the fault-injection seam.
#include <cerrno>

#include "platform/platform.h"

namespace platform {

FaultHooks& Faults() {
  static FaultHooks hooks;
  return hooks;
}

ErrorCode WriteBytes(std::FILE* file, const void* data, std::size_t size) {
  ErrorCode injected = 0;
  if (Faults().fail_write && Faults().fail_write(file, &injected)) return injected;
  if (std::fwrite(data, 1, size, file) == size) return 0;
  return errno != 0 ? errno : EIO;
}

ErrorCode CommitAndClose(std::FILE* file) {
  ErrorCode error = 0;
  if (Faults().fail_close && Faults().fail_close(file, &error)) {
    std::fclose(file);
    return error;
  }
  if (std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0) error = FlushToDisk(file);
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

std::size_t ReadBytes(std::FILE* file, void* buffer, std::size_t size, ErrorCode* error) {
  ErrorCode injected = 0;
  if (Faults().fail_read && Faults().fail_read(file, &injected)) {
    *error = injected;
    return 0;
  }
  std::size_t got = std::fread(buffer, 1, size, file);
  if (got < size && std::ferror(file)) *error = errno != 0 ? errno : EIO;
  return got;
}

}  // namespace platform
