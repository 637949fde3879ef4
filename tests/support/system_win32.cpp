// The test support's system services on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/system.h"

namespace {

// UTF-8 text as a path; std::filesystem takes a narrow string in the ANSI code page.
std::filesystem::path FromUtf8(const std::string& text) { return std::filesystem::u8path(text); }

}  // namespace

TestPath::operator std::string() const {
  return PathOf(*this).u8string();  // a std::string in C++17
}

TestPath operator+(const TestPath& path, const char* suffix) {
  return TestPath(static_cast<const std::wstring&>(path) + FromUtf8(suffix).wstring());
}

TestPath operator+(const TestPath& path, const std::string& suffix) {
  return path + suffix.c_str();
}

TestPath NativeOf(const std::filesystem::path& path) { return TestPath(path.wstring()); }

std::filesystem::path PathOf(const TestPath& path) {
  return std::filesystem::path(static_cast<const std::wstring&>(path));
}

// cmd.exe: double quotes, with any inner double quote doubled.
std::string ShellQuote(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string ShellChangeDirectory(const std::string& directory) {
  return "cd /d " + ShellQuote(directory);
}

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  std::FILE* pipe = _popen(command.c_str(), "rb");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  run.status = _pclose(pipe);  // the exit status itself
  return run;
}

std::size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

unsigned char* MapPages(std::size_t total) {
  return static_cast<unsigned char*>(
      VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void GuardPage(unsigned char* page) {
  DWORD old = 0;
  VirtualProtect(page, PageSize(), PAGE_NOACCESS, &old);
}

void UnmapPages(unsigned char* base, std::size_t) { VirtualFree(base, 0, MEM_RELEASE); }

void SetVariable(const char* name, const char* value) {
  _putenv_s(name, value == nullptr ? "" : value);
}
