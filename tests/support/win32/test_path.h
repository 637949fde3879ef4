// A test path in the system's own form (UTF-16), which also reads as UTF-8 text wherever a test
// hands it on as text (a command line, a message).
#pragma once

#include <string>

class TestPath : public std::wstring {
 public:
  TestPath() = default;
  TestPath(std::wstring path) : std::wstring(std::move(path)) {}
  operator std::string() const;
};

// The path followed by a UTF-8 suffix, such as "/" or "/sub".
TestPath operator+(const TestPath& path, const char* suffix);
TestPath operator+(const TestPath& path, const std::string& suffix);
