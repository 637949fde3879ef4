// Small file trees in a fresh temporary directory, removed when the test ends.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
// A test path in the system's own form (UTF-16), which also reads as UTF-8 text wherever a test
// hands it on as text (a command line, a message).
class TestPath : public std::wstring {
 public:
  TestPath() = default;
  TestPath(std::wstring path) : std::wstring(std::move(path)) {}
  operator std::string() const;
};
// The path followed by a UTF-8 suffix, such as "/" or "/sub".
TestPath operator+(const TestPath& path, const char* suffix);
TestPath operator+(const TestPath& path, const std::string& suffix);
#else
using TestPath = std::string;
#endif

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The directory itself (no trailing "/").
  const TestPath& root() const { return m_root; }
  // root() + "/" + relative; relative is UTF-8.
  TestPath Path(const std::string& relative) const;

  // Writes a file (creating its directories) and returns its full path.
  TestPath Write(const std::string& relative, const std::string& bytes) const;
  TestPath MakeDir(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Whether anything (a dangling link included) is there.
  bool Exists(const std::string& relative) const;
  // Removes a file or an empty directory; nothing happens when there is none.
  void Remove(const std::string& relative) const;

 private:
  TestPath m_root;
};

// Reads a whole file; empty when it cannot be read. path is UTF-8.
std::string ReadWholeFile(const std::string& path);
