// The words every subject's texts share: the system's reason for an error, names and releases
// made printable, the command line's error and progress lines, sizes and figures. Each subject's
// own outcomes have their texts beside these: verify_texts.h, checksum_texts.h,
// catalogue_texts.h, diagnose_texts.h, repair_texts.h, pack_texts.h, system_check_texts.h, ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace texts {

// The system's reason for an error, for people (the cause alone; the path is named apart).
std::string Reason(const platform::Error& error);

// A name as it may go to a terminal: control characters (C0, DEL, C1) written as C escapes (\n,
// \t, \033 ...), so that no name can move the cursor, clear the screen or forge a line, and
// bytes that are not UTF-8 (a name in GBK, say) as octal escapes (\271), so that what is shown is
// text and says which bytes the name holds.
std::string Printable(std::string_view name);
// A release string (each byte one character) as people read it: UTF-8, made printable.
std::string ReleaseShown(const std::string& release);
// The control characters alone escaped so, the other bytes left as they are: for JSON, which
// writes what is not UTF-8 as U+FFFD.
std::string ControlsEscaped(std::string_view name);

// Something (a log, a file) that failed for a system reason.
std::string ErrorLine(const std::string& subject, const platform::Error& error);
// The same, naming the path the error concerns.
std::string ErrorLine(const platform::Error& error);

// An error line whose reason is one of the player's texts (the window's words, unchanged), about
// subject (a game directory, a log).
std::string PlayerTextLine(const std::string& subject, const wchar_t* text);

// A failure of the program itself.
std::string FailureLine(const std::string& reason);

// The progress line's figures; a total of 0 is unknown.
struct Progress {
  std::uint64_t files = 0;
  std::uint64_t total_files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total_bytes = 0;
  double seconds = 0;  // since the start
};
std::string ProgressText(const Progress& progress);

// "1.5 GiB", "300 KiB", "12 B".
std::string HumanBytes(std::uint64_t bytes);

// A figure with two decimals, as the summaries give seconds: "0.25".
std::string Fixed2(double value);

}  // namespace texts
