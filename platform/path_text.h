// Conversions between native paths, UTF-16 catalogue keys and text for people. Shared parts in
// path_text.cpp; what depends on the system's path form in path_text_posix.cpp / _win32.cpp.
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

// A full path for people reading a message or a progress line: UTF-8 as ToDisplay gives it, and
// on Windows with every "/" turned into "\", so that a path formed by appending "/name" to the
// directory a user gave reads as one Windows path. Elsewhere the same as ToDisplay. Not for what
// is written and read back (catalogue keys, JSON, the window's texts): those keep the path as
// it was formed.
std::string ToUserPath(const NativePath& path);

// Whether "\\" separates folders in a path, as on Windows; elsewhere it is a character of a name.
bool BackslashSeparatesFolders();

// A path typed as UTF-8 (command line, tests) in native form.
NativePath FromUtf8(const std::string& text);

// Single-byte characters (each byte its own code point, as the game's text files are read).
NativePath FromLatin1(const std::string& bytes);

// The path as the wide text a window toolkit holds (UTF-16 on Windows, UTF-32 elsewhere), and
// back. Exact on Windows; elsewhere bytes that are not UTF-8 become U+FFFD on the way out.
std::wstring ToWide(const NativePath& path);
NativePath FromWide(const std::wstring& text);

}  // namespace platform
