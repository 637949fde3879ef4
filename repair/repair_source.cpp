// The folder kind of repair source.
#include "repair/repair_source.h"

#include <cerrno>

#include "verify/verify.h"

namespace repair {

std::unique_ptr<archive::ByteSource> FolderSource::OpenCandidate(const std::u16string& key,
                                                                 platform::Error* error) const {
  const std::optional<platform::NativePath> path = verify::EntryPath(m_folder, key);
  if (!path) {
    *error = platform::Error(ENOENT);  // a key that may not be opened has no candidate anywhere
    return nullptr;
  }
  platform::File file = platform::OpenForReading(*path, error);
  if (!file) return nullptr;
  return std::make_unique<archive::OwnedFileBytes>(std::move(file));
}

platform::NativePath FolderSource::Where(const std::u16string& key) const {
  return verify::EntryPath(m_folder, key).value_or(platform::NativePath());
}

std::uint64_t FolderSource::CandidateSize(const std::u16string& key) const {
  const std::optional<platform::NativePath> path = verify::EntryPath(m_folder, key);
  const std::int64_t size = path ? platform::PathSize(*path) : -1;
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

}  // namespace repair
