// Conversions between native paths, UTF-16 catalogue keys and UTF-8 text for people.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// The native path as UTF-16 code units; nothing when it is not valid text (bad UTF-8 on POSIX).
std::optional<std::u16string> ToUtf16(const NativePath& path);

// A UTF-16 key as a native path; nothing when it holds unpaired surrogates on POSIX.
std::optional<NativePath> FromUtf16(const std::u16string& text);

// For display: UTF-8, with anything undecodable replaced by U+FFFD.
std::string ToDisplay(const NativePath& path);
std::string ToDisplay(const std::u16string& text);

// A path typed as UTF-8 (command line, tests) in native form.
NativePath FromUtf8(const std::string& text);

// Single-byte characters (each byte its own code point, as the game's text files are read).
NativePath FromLatin1(const std::string& bytes);

}  // namespace platform
