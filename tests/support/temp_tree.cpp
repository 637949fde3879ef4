// Temporary file trees for tests, through std::filesystem so that they work on every system.
#include "support/temp_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "support/system.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 text as a path; std::filesystem takes a narrow string in the ANSI code page on Windows.
fs::path FromUtf8(const std::string& text) { return fs::u8path(text); }

// A new directory of a name no other test process chose.
fs::path MakeUniqueDirectory() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("tavrin-test-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

}  // namespace

TempTree::TempTree() : m_root(NativeOf(MakeUniqueDirectory())) {}

TempTree::~TempTree() {
  std::error_code ignored;
  fs::remove_all(PathOf(m_root), ignored);
}

TestPath TempTree::Path(const std::string& relative) const { return m_root + "/" + relative; }

TestPath TempTree::Write(const std::string& relative, const std::string& bytes) const {
  const TestPath path = Path(relative);
  fs::create_directories(PathOf(path).parent_path());
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + relative);
  return path;
}

TestPath TempTree::MakeDir(const std::string& relative) const {
  const TestPath path = Path(relative);
  fs::create_directories(PathOf(path));
  return path;
}

std::string TempTree::Read(const std::string& relative) const {
  return ReadWholeFile(Path(relative));
}

bool TempTree::Exists(const std::string& relative) const {
  std::error_code error;
  return fs::exists(fs::symlink_status(PathOf(Path(relative)), error));
}

std::vector<std::string> TempTree::Names(const std::string& relative) const {
  std::vector<std::string> names;
  const fs::path directory = relative.empty() ? PathOf(m_root) : PathOf(Path(relative));
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void TempTree::Remove(const std::string& relative) const {
  std::error_code ignored;
  fs::remove(PathOf(Path(relative)), ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(FromUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
