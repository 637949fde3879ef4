// Small file trees in a fresh temporary directory, removed when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_path.h"  // the system's own path form, per system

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
  // The names in a directory (relative: "" for the root), sorted.
  std::vector<std::string> Names(const std::string& relative = "") const;
  // Removes a file or an empty directory; nothing happens when there is none.
  void Remove(const std::string& relative) const;

 private:
  TestPath m_root;
};

// Reads a whole file; empty when it cannot be read. path is UTF-8.
std::string ReadWholeFile(const std::string& path);
