// What the tests need from the system they run on, one file per system (system_posix.cpp,
// system_win32.cpp) chosen by the build: path forms, a shell, guarded memory, the environment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "test_path.h"

// ---- paths ---------------------------------------------------------------------------------
TestPath NativeOf(const std::filesystem::path& path);
std::filesystem::path PathOf(const TestPath& path);

// ---- the shell -----------------------------------------------------------------------------
// arg quoted for the system's shell.
std::string ShellQuote(const std::string& arg);
// The shell's command that enters directory, to be followed by " && ".
std::string ShellChangeDirectory(const std::string& directory);

struct ShellRun {
  int status = -1;  // the exit status, or -1
  std::string out;  // standard output
};
ShellRun RunShell(const std::string& command);

// ---- memory --------------------------------------------------------------------------------
std::size_t PageSize();
// total bytes of fresh read-write pages, or nullptr.
unsigned char* MapPages(std::size_t total);
// Makes one page at page unreadable.
void GuardPage(unsigned char* page);
void UnmapPages(unsigned char* base, std::size_t total);

// ---- the environment -----------------------------------------------------------------------
// Sets name to value, or removes it when value is nullptr.
void SetVariable(const char* name, const char* value);
