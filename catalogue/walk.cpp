// The installation walk.
#include "catalogue/walk.h"

#include <vector>

#include "checksum/file_crc.h"
#include "platform/path_text.h"

namespace catalogue {
namespace {

SkipReason ReasonFor(checksum::FileCrcStatus status) {
  switch (status) {
    case checksum::FileCrcStatus::kReadError:
      return SkipReason::kReadError;
    case checksum::FileCrcStatus::kNoMemory:
      return SkipReason::kNoMemory;
    default:
      return SkipReason::kCannotOpen;
  }
}

}  // namespace

bool ForEachFile(const platform::NativePath& directory, const FileVisitor& visit,
                 WalkObserver* observer) {
  // The listing is collected first and closed before descending, so deep trees do not hold one
  // open directory handle per level.
  std::vector<platform::DirectoryEntry> listing;
  platform::ErrorCode error = 0;
  const bool listed = platform::ListDirectory(
      directory, [&](const platform::DirectoryEntry& entry) { listing.push_back(entry); }, &error);
  if (!listed) {
    if (observer) observer->OnSkipped(directory, SkipReason::kCannotList, error);
    return false;
  }
  for (const platform::DirectoryEntry& entry : listing) {
    const platform::NativePath full_path = directory + TAVRIN_NATIVE("/") + entry.name;
    if (entry.is_directory) {
      if (entry.name[0] != '.') ForEachFile(full_path, visit, observer);
    } else if (!entry.is_link_to_directory) {
      visit(full_path);
    }
  }
  return true;
}

std::optional<std::u16string> RelativeKey(const platform::NativePath& full_path,
                                          std::size_t root_length) {
  if (full_path.size() < root_length) return std::nullopt;
  return platform::ToUtf16(full_path.substr(root_length));
}

bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer) {
  WalkObserver quiet;
  WalkObserver* report = observer != nullptr ? observer : &quiet;
  const checksum::ByteProgress progress = [report](std::uint64_t bytes) { report->OnBytes(bytes); };
  return ForEachFile(
      game_directory,
      [&](const platform::NativePath& full_path) {
        report->OnFile(full_path);
        std::optional<std::u16string> key = RelativeKey(full_path, game_directory.size());
        if (!key) {
          report->OnSkipped(full_path, SkipReason::kBadName, 0);
          return;
        }
        const checksum::FileCrc file = checksum::CrcOfFile(full_path, progress);
        if (file.status != checksum::FileCrcStatus::kOk) {
          report->OnSkipped(full_path, ReasonFor(file.status), file.error);
          return;
        }
        entries->emplace(std::move(*key), file.crc);
      },
      report);
}

}  // namespace catalogue
