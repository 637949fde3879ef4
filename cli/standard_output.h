// Standard output of the commands. A write that fails (a closed pipe, a full disk) is noticed when
// it happens, so that the cause can be named at the end: later calls overwrite errno, and stdio
// only remembers that something went wrong.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/platform.h"

// Writes text and a line end to stream (standard output unless told otherwise).
void PrintLine(std::string_view text, std::FILE* stream = stdout);
// Writes text as it is to standard output.
void Print(std::string_view text);
// Flushes standard output, before something is written to standard error.
void FlushStandardOutput();
// Writes line and a line end to standard error, after flushing standard output, so that where
// both go to one terminal or file each line stands where it happened.
void PrintError(std::string_view line);
// Flushes standard output: 0 when everything written arrived, otherwise the cause of the first
// write that failed (EPIPE for a closed pipe, ENOSPC for a full disk; EIO when none was given).
platform::ErrorCode FinishStandardOutput();
