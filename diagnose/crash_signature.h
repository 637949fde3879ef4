// A crash's signature: what crashed and where, with the machine's own numbers (addresses,
// offsets, folders) taken out, so that the same crash on two machines gets the same signature
// and a desk can count how often each crash was mailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diagnose {

enum class CrashKind {
  kNative,   // the engine's or the runtime's crash handler wrote a native stack
  kManaged,  // a managed exception, with the frames the engine logged under it
};

// The frames a signature keeps, after the crash handler's own are passed over.
inline constexpr std::size_t kSignatureFrames = 3;
// What a frame keeps of a line at most (the rest of a long generic name is left out).
inline constexpr std::size_t kLongestFrame = 160;

struct CrashSignature {
  CrashKind kind = CrashKind::kNative;
  // kManaged: the exception's type as logged ("NullReferenceException"); kNative: the signal
  // when the handler named it ("SIGSEGV", "signal 11"), else empty.
  std::string cause;
  // kNative: the module of the first frame kept (the faulting one: "UnityPlayer",
  // "libmonobdwgc-2.0.so"), empty when the frames name none.
  std::string module;
  // The first frames, outermost last: "MODULE!FUNCTION", "FUNCTION" or "MODULE" as the line
  // names them; a managed frame as the engine wrote it ("Foo.Bar ()"). Never an address.
  std::vector<std::string> frames;
  std::uint64_t line = 0;  // the 1-based line the crash or the exception began on

  // What two logs with the same crash share: everything but the line.
  std::string Key() const;
};

// Reads a log line by line, in one pass and bounded memory (a signature and a few counters), for
// the log's crash signature: its first native crash (Unity's "Crash!!!" report and its stack
// after "========== OUTPUTTING STACK TRACE", the Linux and macOS players' "Caught fatal signal"
// with its "#N 0x... in NAME" frames, Mono's "Native stacktrace:" of a SIGSEGV or SIGABRT), else
// its first managed exception ("XException: message" and the frames under it). The frames of the
// handlers themselves (the engine's crash handler, the signal trampoline, Mono's crash reporting,
// abort and raise, the engine's logging of an exception) are passed over. Only the first bytes of
// a line (head) are needed; frames are short.
class CrashSignatureReader {
 public:
  void ReadLine(std::string_view head, std::uint64_t number);
  std::optional<CrashSignature> Result() const;

 private:
  enum class State {
    kIdle,           // no crash yet: native headers and exceptions are looked for
    kNativeHeader,   // a native crash began; its stack not yet
    kNativeFrames,   // inside the stack
    kManagedFrames,  // under an exception's first line
    kDone,           // a native signature is complete
  };
  enum class Stack { kWindows, kUnixPlayer, kMono };

  void StartNative(std::uint64_t number, std::string cause);
  void ReadNativeFrame(std::string_view text);
  void ReadManagedFrame(std::string_view text);
  bool StartsNativeStack(std::string_view text);

  State m_state = State::kIdle;
  Stack m_stack = Stack::kWindows;
  bool m_inRuntimeHandler = true;  // a Mono stack: still in its leading handler frames
  std::size_t m_managedLines = 0;  // lines read under the exception
  std::optional<CrashSignature> m_native;
  std::optional<CrashSignature> m_managed;
};

// The signature of a whole log held in memory (a line ends at a line feed).
std::optional<CrashSignature> CrashSignatureOf(std::string_view log_text);

}  // namespace diagnose
