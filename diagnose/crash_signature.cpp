// The crash signature read from a log's lines: the headers that begin a crash, the three shapes
// of native frame the engine and Mono write, the frames of the handlers to pass over, and what is
// taken out of a frame so that two machines' crashes compare equal.
#include "diagnose/crash_signature.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace diagnose {
namespace {

// A parsed native frame.
struct Frame {
  std::string module;    // its file's name, no folder
  std::string function;  // empty when the line names none
};

// Lines read under an exception for its frames, and lines of a native crash before its stack
// that are not frames, at most.
constexpr std::size_t kManagedLinesRead = 32;

// Functions of the crash handlers and of the way a signal or an exception reached them: the
// engine's own crash handler (Windows, Linux, macOS), Mono's crash reporting and signal handlers,
// the kernel's signal trampoline (symbolised as funlockfile on glibc, _sigtramp on macOS), and
// Windows' exception dispatch. Substrings of the frame's function.
constexpr std::array<std::string_view, 18> kHandlerFunctions = {
    "CrashHandler",
    "PlatformDependent",
    "win_crash_handler",
    "mono_handle_native_crash",
    "mono_dump_native_crash_info",
    "mono_crash_",
    "mono_sigsegv_signal_handler",
    "mono_chain_signal",
    "mono_sigill_signal_handler",
    "mono_sigfpe_signal_handler",
    "sigabrt_signal_handler",
    "altstack_handle_and_restore",
    "_sigtramp",
    "funlockfile",
    "__restore_rt",
    "KiUserExceptionDispatcher",
    "RtlDispatchException",
    "RaiseException",
};

// The C library's ways to a SIGABRT: whole function names.
constexpr std::array<std::string_view, 7> kAbortFunctions = {"raise",
                                                             "gsignal",
                                                             "abort",
                                                             "__GI_raise",
                                                             "__GI_abort",
                                                             "pthread_kill",
                                                             "__pthread_kill_implementation"};

// The engine's logging of an exception: frames above the one that threw.
constexpr std::array<std::string_view, 5> kLoggingFrames = {
    "UnityEngine.Debug:", "UnityEngine.Debug.",
    "UnityEngine.Logger:", "UnityEngine.DebugLogHandler:", "UnityEngine.StackTraceUtility:"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes a run of hex digits (after an optional "0x") from the front; how many digits it held.
std::size_t TakeHex(std::string_view* text) {
  if (StartsWith(*text, "0x") || StartsWith(*text, "0X")) text->remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text->size() && IsHexDigit((*text)[digits])) ++digits;
  text->remove_prefix(digits);
  return digits;
}

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Text cut to kLongestFrame bytes, never inside a UTF-8 character.
std::string CutToLength(std::string_view text) {
  if (text.size() <= kLongestFrame) return std::string(text);
  std::size_t end = kLongestFrame;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(Trimmed(text.substr(0, end)));
}

// A frame's text without what differs between machines and builds: the IL offset and source of a
// managed frame (" [0x00012] in <hash>:0", " (at Assets/X.cs:12)", " <0xffffffff>"), a native
// symbol's offset (" + 0x7f", "+0x98a23"); any address left becomes "0x?".
std::string Normalised(std::string_view text) {
  for (const std::string_view cut : {" [0x", " (at ", " in <", " <0x", " + ", "+0x"}) {
    if (const std::size_t at = text.find(cut); at != std::string_view::npos) {
      text = text.substr(0, at);
    }
  }
  std::string out;
  while (!text.empty()) {
    if (StartsWith(text, "0x") && text.size() > 2 && IsHexDigit(text[2])) {
      TakeHex(&text);
      out += "0x?";
      continue;
    }
    out.push_back(text.front());
    text.remove_prefix(1);
  }
  return CutToLength(Trimmed(out));
}

std::string FrameText(const Frame& frame) {
  if (frame.module.empty() && frame.function.empty()) return "?";
  if (frame.module.empty()) return frame.function;
  if (frame.function.empty()) return frame.module;
  return frame.module + "!" + frame.function;
}

// "0x00007FF9654F42BB (UnityPlayer) UnityMain", "(0x10087B67) (mono): (filename not available):
// mono_object_get_class + 0x7", "6CF03012 (OculusPlugin) OVR_SetViewport", "0x00007FF8 (mono-2.0-
// bdwgc) [c:\build\object.c:1234] mono_runtime_invoke".
std::optional<Frame> WindowsFrame(std::string_view text) {
  const bool parenthesised = StartsWith(text, "(");
  if (parenthesised) text.remove_prefix(1);
  if (TakeHex(&text) < 6) return std::nullopt;
  if (parenthesised && !StartsWith(text, ")")) return std::nullopt;
  if (parenthesised) text.remove_prefix(1);
  if (!StartsWith(text, " (")) return std::nullopt;
  text.remove_prefix(2);
  const std::size_t close = text.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  Frame frame{std::string(text.substr(0, close)), {}};
  text = text.substr(close + 1);
  if (StartsWith(text, ":")) text.remove_prefix(1);
  text = Trimmed(text);
  if (StartsWith(text, "(filename not available):")) {
    text = Trimmed(text.substr(std::string_view("(filename not available):").size()));
  }
  if (StartsWith(text, "[")) {
    const std::size_t end = text.find("] ");
    if (end != std::string_view::npos) text = Trimmed(text.substr(end + 2));
  }
  if (text != "(function-name not available)") frame.function = Normalised(text);
  return frame;
}

// "#0  0x007fa69e361980 in funlockfile", "#1  0x007f5a6c2a5b53 in (Unknown)".
std::optional<Frame> UnixPlayerFrame(std::string_view text) {
  if (!StartsWith(text, "#")) return std::nullopt;
  text.remove_prefix(1);
  if (text.empty() || !IsDigit(text.front())) return std::nullopt;
  while (!text.empty() && IsDigit(text.front())) text.remove_prefix(1);
  text = Trimmed(text);
  if (TakeHex(&text) == 0 || !StartsWith(text, " in ")) return std::nullopt;
  text = Trimmed(text.substr(4));
  Frame frame;
  if (text != "(Unknown)") frame.function = Normalised(text);
  return frame;
}

// Mono's: "0x7f44765151f2 - /home/u/x/libmonobdwgc-2.0.so : mono_x", "/lib/libc.so.6(gsignal+0xcb)
// [0x7f7ba804b18b]", "./Game.x86_64() [0xd2ddd6]", "mono(+0xc8514) [0x555f15fac514]", and a bare
// "[0xf77bc420]" (a trampoline or JIT code).
std::optional<Frame> MonoFrame(std::string_view text) {
  if (StartsWith(text, "[0x") && text.back() == ']') return Frame{};
  if (StartsWith(text, "0x")) {
    std::string_view rest = text;
    TakeHex(&rest);
    if (!StartsWith(rest, " - ")) return std::nullopt;
    rest.remove_prefix(3);
    const std::size_t colon = rest.rfind(" :");
    const std::string_view path = Trimmed(rest.substr(0, colon));
    const std::string_view symbol =
        colon == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(colon + 2));
    return Frame{std::string(FileName(path)), Normalised(symbol)};
  }
  const std::size_t open = text.rfind('(');
  const std::size_t bracket = text.rfind(" [0x");
  if (open == std::string_view::npos || bracket == std::string_view::npos || bracket < open) {
    return std::nullopt;
  }
  const std::size_t close = text.find(')', open);
  if (close == std::string_view::npos || close > bracket) return std::nullopt;
  Frame frame{std::string(FileName(text.substr(0, open))), {}};
  frame.function = Normalised(text.substr(open + 1, close - open - 1));
  return frame;
}

bool IsRuntimeModule(std::string_view module) {
  return StartsWith(module, "libmono") || StartsWith(module, "mono-2.0") || module == "mono" ||
         StartsWith(module, "mono.");
}

// The frame through which the kernel delivered the signal, right after Mono's handler frames.
bool IsTrampoline(const Frame& frame) {
  return frame.module.empty() || StartsWith(frame.module, "libpthread") ||
         (StartsWith(frame.module, "libc.so") && frame.function.empty());
}

bool IsHandlerFrame(const Frame& frame) {
  const auto in = [&frame](std::string_view name) { return Contains(frame.function, name); };
  const auto is = [&frame](std::string_view name) { return frame.function == name; };
  return std::any_of(kHandlerFunctions.begin(), kHandlerFunctions.end(), in) ||
         std::any_of(kAbortFunctions.begin(), kAbortFunctions.end(), is);
}

// The signal a header names: "SIGSEGV" after "Received signal " or "Got a ", or "signal N" from
// "signo:N", the usual numbers by name.
std::string SignalName(std::string_view text) {
  if (const std::size_t at = text.find("SIG"); at != std::string_view::npos) {
    std::size_t end = at + 3;
    while (end < text.size() && std::isupper(static_cast<unsigned char>(text[end])) != 0) ++end;
    return std::string(text.substr(at, end - at));
  }
  const std::size_t at = text.find("signo:");
  if (at == std::string_view::npos) return {};
  std::string number;
  for (std::size_t i = at + 6; i < text.size() && IsDigit(text[i]) && number.size() < 3; ++i) {
    number.push_back(text[i]);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSignals = {
      {{"4", "SIGILL"},
       {"6", "SIGABRT"},
       {"7", "SIGBUS"},
       {"8", "SIGFPE"},
       {"10", "SIGBUS"},
       {"11", "SIGSEGV"}}};
  for (const auto& [signo, name] : kSignals) {
    if (number == signo) return std::string(name);
  }
  return number.empty() ? std::string() : "signal " + number;
}

// The type of an exception a line begins with ("NullReferenceException: ...",
// "System.IO.IOException", "Unhandled Exception: System.X.YException: ..."), or empty.
std::string ExceptionType(std::string_view text) {
  for (const std::string_view prefix : {"Unhandled Exception: ", "Unhandled exception. "}) {
    if (StartsWith(text, prefix)) text.remove_prefix(prefix.size());
  }
  std::size_t end = 0;
  const auto name_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '`';
  };
  while (end < text.size() && name_char(text[end])) ++end;
  const std::string_view type = text.substr(0, end);
  const bool ends_line = end == text.size() || text[end] == ':';
  if (!ends_line || type.size() < 9 || type.substr(type.size() - 9) != "Exception") return {};
  return std::string(type);
}

}  // namespace

std::string CrashSignature::Key() const {
  std::string key = kind == CrashKind::kNative ? "native" : "managed";
  for (const std::string* part : {&cause, &module}) key += "\n" + *part;
  for (const std::string& frame : frames) key += "\n" + frame;
  return key;
}

void CrashSignatureReader::StartNative(std::uint64_t number, std::string cause) {
  m_native = CrashSignature{CrashKind::kNative, std::move(cause), {}, {}, number};
  m_state = State::kNativeHeader;
  m_managedLines = 0;
}

bool CrashSignatureReader::StartsNativeStack(std::string_view text) {
  if (StartsWith(text, "========== OUTPUTTING STACK TRACE") ||
      StartsWith(text, "========== OUTPUTING STACK TRACE")) {
    m_stack = Stack::kWindows;
  } else if (StartsWith(text, "Obtained ") && Contains(text, " stack frames")) {
    m_stack = Stack::kUnixPlayer;
  } else if (StartsWith(text, "Native stacktrace:")) {
    m_stack = Stack::kMono;
    m_inRuntimeHandler = true;
  } else {
    return false;
  }
  m_state = State::kNativeFrames;
  m_managedLines = 0;
  return true;
}

void CrashSignatureReader::ReadNativeFrame(std::string_view text) {
  std::optional<Frame> frame;
  switch (m_stack) {
    case Stack::kWindows:
      frame = WindowsFrame(text);
      break;
    case Stack::kUnixPlayer:
      frame = UnixPlayerFrame(text);
      break;
    case Stack::kMono:
      frame = MonoFrame(text);
      break;
  }
  CrashSignature& signature = *m_native;
  if (!frame) {
    // Blank lines, the resolver's "ERROR: SymGetSymFromAddr64" and rules may come before and
    // between frames; any other line after a frame ends the stack.
    const bool between = text.empty() || StartsWith(text, "ERROR: ") || StartsWith(text, "=====");
    if ((!between && !signature.frames.empty()) || ++m_managedLines > kManagedLinesRead) {
      m_state = State::kDone;
    }
    return;
  }
  if (m_stack == Stack::kMono && m_inRuntimeHandler) {
    if (IsRuntimeModule(frame->module)) return;  // Mono's crash handler
    m_inRuntimeHandler = false;
    if (IsTrampoline(*frame)) return;
  }
  if (IsHandlerFrame(*frame)) return;
  if (signature.frames.empty()) signature.module = frame->module;
  signature.frames.push_back(FrameText(*frame));
  if (signature.frames.size() == kSignatureFrames) m_state = State::kDone;
}

void CrashSignatureReader::ReadManagedFrame(std::string_view text) {
  if (text.empty() || StartsWith(text, "(Filename:") || ++m_managedLines > kManagedLinesRead) {
    m_state = State::kIdle;
    return;
  }
  if (StartsWith(text, "Rethrow as ") || StartsWith(text, "[Ref ") || StartsWith(text, "--- ")) {
    return;
  }
  if (StartsWith(text, "at ")) text.remove_prefix(3);
  if (!Contains(text, "(")) {
    m_state = State::kIdle;
    return;
  }
  const auto logging = [text](std::string_view frame) { return StartsWith(text, frame); };
  if (std::any_of(kLoggingFrames.begin(), kLoggingFrames.end(), logging)) return;
  m_managed->frames.push_back(Normalised(text));
  if (m_managed->frames.size() == kSignatureFrames) m_state = State::kIdle;
}

void CrashSignatureReader::ReadLine(std::string_view head, std::uint64_t number) {
  const std::string_view text = Trimmed(head);
  if (m_state == State::kDone) {
    // Old Mono names the signal after its stack.
    if (m_native->cause.empty() && StartsWith(text, "Got a SIG"))
      m_native->cause = SignalName(text);
    return;
  }
  if (m_state == State::kNativeHeader || m_state == State::kNativeFrames) {
    if (m_native->cause.empty() &&
        (StartsWith(text, "Got a SIG") || StartsWith(text, "Received signal"))) {
      m_native->cause = SignalName(text);
    }
    if (StartsNativeStack(text)) return;
    if (m_state == State::kNativeFrames) ReadNativeFrame(text);
    return;
  }
  if (text == "Crash!!!") return StartNative(number, {});
  if (StartsWith(text, "Caught fatal signal") || StartsWith(text, "Received signal SIG") ||
      StartsWith(text, "Got a SIG")) {
    return StartNative(number, SignalName(text));
  }
  if (StartsWith(text, "Native stacktrace:")) {
    StartNative(number, {});
    StartsNativeStack(text);
    return;
  }
  if (m_state == State::kManagedFrames) return ReadManagedFrame(text);
  if (m_managed || text.empty()) return;
  if (std::string type = ExceptionType(text); !type.empty()) {
    m_managed = CrashSignature{CrashKind::kManaged, std::move(type), {}, {}, number};
    m_state = State::kManagedFrames;
    m_managedLines = 0;
  }
}

std::optional<CrashSignature> CrashSignatureReader::Result() const {
  return m_native ? m_native : m_managed;
}

std::optional<CrashSignature> CrashSignatureOf(std::string_view log_text) {
  CrashSignatureReader reader;
  std::uint64_t number = 0;
  while (!log_text.empty()) {
    const std::size_t end = log_text.find('\n');
    reader.ReadLine(log_text.substr(0, end), ++number);
    if (end == std::string_view::npos) break;
    log_text.remove_prefix(end + 1);
  }
  return reader.Result();
}

}  // namespace diagnose
