// Reading a file's bytes in place on POSIX systems: a window mapped with mmap, and a guard for the
// one way reading it can fail. A byte of a mapped file that the file no longer holds (it was cut
// short meanwhile), or that the disk cannot give, raises SIGBUS instead of returning an error;
// the guard turns that signal, on the thread and the bytes it watches, into a false return, so
// that the caller reads the range instead and gets the error as a value.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdint>

#include "platform/backend.h"

namespace platform {
namespace backend {
namespace {

// The window the calling thread is reading, and where to return to if touching it faults.
struct Watch {
  sigjmp_buf* resume = nullptr;
  const unsigned char* begin = nullptr;
  const unsigned char* end = nullptr;
};
thread_local Watch t_watch;

struct sigaction g_previous_action {};

void OnBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
  const auto* at = static_cast<const unsigned char*>(info->si_addr);
  const Watch& watch = t_watch;
  if (watch.resume != nullptr && at >= watch.begin && at < watch.end) siglongjmp(*watch.resume, 1);
  // Not a fault of ours: the handler there was before takes it, the default one ending the
  // process, as the same instruction faults again on return.
  sigaction(SIGBUS, &g_previous_action, nullptr);
}

void GuardOnce() {
  static const bool guarded = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &g_previous_action) == 0;
  }();
  (void)guarded;
}

}  // namespace

bool UseMapped(std::FILE* stream, std::uint64_t offset, std::size_t length,
               const std::function<void(const unsigned char* bytes)>& use) {
  void* view =
      mmap(nullptr, length, PROT_READ, MAP_SHARED, fileno(stream), static_cast<off_t>(offset));
  if (view == MAP_FAILED) return false;
  // Read once from start to end: read-ahead for a file not in the page cache.
  madvise(view, length, MADV_SEQUENTIAL);
  GuardOnce();
  const auto* bytes = static_cast<const unsigned char*>(view);
  sigjmp_buf resume;
  volatile bool finished = false;
  // Jumped back to with 1 from the handler; use holds nothing that would need unwinding.
  if (sigsetjmp(resume, 1) == 0) {
    t_watch = Watch{&resume, bytes, bytes + length};
    use(bytes);
    finished = true;
  }
  t_watch = Watch{};
  munmap(view, length);
  return finished;
}

}  // namespace backend
}  // namespace platform
