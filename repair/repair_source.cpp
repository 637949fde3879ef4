// The folder kind of repair source.
#include "repair/repair_source.h"

#include <cerrno>

#include "verify/verify.h"

namespace repair {
namespace {

// A file's bytes from its start, the file kept open as long as they are read.
class OpenFileBytes : public diagnose::ByteSource {
 public:
  explicit OpenFileBytes(platform::File file) : m_file(std::move(file)) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    return m_file.Read(buffer, size, error);
  }

 private:
  platform::File m_file;
};

}  // namespace

std::unique_ptr<diagnose::ByteSource> FolderSource::OpenCandidate(const std::u16string& key,
                                                                  platform::Error* error) const {
  const std::optional<platform::NativePath> path = verify::EntryPath(m_folder, key);
  if (!path) {
    *error = platform::Error(ENOENT);  // a key that may not be opened has no candidate anywhere
    return nullptr;
  }
  platform::File file = platform::OpenForReading(*path, error);
  if (!file) return nullptr;
  return std::make_unique<OpenFileBytes>(std::move(file));
}

platform::NativePath FolderSource::Where(const std::u16string& key) const {
  return verify::EntryPath(m_folder, key).value_or(platform::NativePath());
}

}  // namespace repair
