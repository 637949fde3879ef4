// Small file trees in a fresh temporary directory, removed when the test ends.
#pragma once

#include <cstdint>
#include <string>

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The directory itself (no trailing "/").
  const std::string& root() const { return m_root; }
  // root() + "/" + relative.
  std::string Path(const std::string& relative) const;

  // Writes a file (creating its directories) and returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string MakeDir(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string m_root;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
