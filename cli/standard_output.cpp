// Standard output with its first write error kept.
#include "cli/standard_output.h"

#include <cerrno>

namespace {

platform::ErrorCode g_first_error = 0;

// Called right after each write or flush of standard output, while errno still holds its cause.
void NoteFailure(bool failed) {
  if (g_first_error != 0 || (!failed && !std::ferror(stdout))) return;
  g_first_error = errno != 0 ? errno : EIO;
}

void Write(std::string_view text) {
  errno = 0;
  NoteFailure(std::fwrite(text.data(), 1, text.size(), stdout) != text.size());
}

}  // namespace

void PrintLine(std::string_view text, std::FILE* stream) {
  if (stream != stdout) {
    std::fprintf(stream, "%.*s\n", static_cast<int>(text.size()), text.data());
    return;
  }
  Write(text);
  Write("\n");
}

void Print(std::string_view text) { Write(text); }

void FlushStandardOutput() {
  errno = 0;
  NoteFailure(std::fflush(stdout) != 0);
}

void PrintError(std::string_view line) {
  FlushStandardOutput();
  PrintLine(line, stderr);
}

platform::ErrorCode FinishStandardOutput() {
  FlushStandardOutput();
  return g_first_error;
}
