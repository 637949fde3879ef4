// Backups of replaced files: a folder per run, hard links where possible, checked copies else.
#include "repair/backup.h"

#include <cerrno>
#include <cstdio>

#include "platform/utc_time.h"
#include "repair/copying.h"
#include "repair/held_way.h"

namespace repair {
namespace {

// Copies the file from into the new file name inside folder, which takes its name only once the
// copy reads back whole; 0 or the error.
platform::Error CheckedCopy(const platform::NativePath& from, const platform::Folder& folder,
                            const platform::NativePath& name) {
  platform::Error error;
  platform::File source = platform::OpenForReading(from, &error);
  if (!source) return error;
  archive::FileBytes source_bytes(source);
  CopyResult copy;
  const platform::WriteResult written = platform::CreateNewFileIn(
      folder, name,
      [&source_bytes, &copy](platform::File& file) {
        copy = CopyWithCrc(source_bytes, file);
        return !copy.read_error.ok() ? copy.read_error : copy.write_error;
      },
      [&copy](const platform::NativePath& temporary) {
        return ReadsBackAs(temporary, copy.crc, copy.size);
      });
  if (!copy.read_error.ok()) return copy.read_error;
  return written.error;  // naming folder.PathOf(name)
}

}  // namespace

platform::NativePath TimestampName(std::chrono::system_clock::time_point when) {
  const platform::UtcTime time = platform::UtcTimeOf(
      std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return platform::NativePath(text, text + std::char_traits<char>::length(text));
}

BackupFolder::BackupFolder(const platform::Folder& game, const platform::NativePath& root_name,
                           platform::NativePath root)
    : m_game(game), m_root_name(root_name), m_root(std::move(root)) {}

platform::Error BackupFolder::OpenRoot() {
  platform::Error error;
  if (m_root.empty()) {
    platform::Error made = platform::MakeChildFolder(m_game, m_root_name);
    if (!made.ok() && made.code() != EEXIST) return made;
    m_root_folder = platform::OpenChildFolder(m_game, m_root_name, &error);
    return error;
  }
  if (platform::IsLink(m_root)) return platform::Error(ELOOP, m_root);
  platform::Error made = platform::MakeDirectory(m_root);
  if (!made.ok() && made.code() != EEXIST) return made;
  m_root_folder = platform::OpenFolder(m_root, &error);
  return error;
}

platform::Error BackupFolder::MakeRunFolder() {
  if (platform::Error error = OpenRoot(); !error.ok()) return error;
  const platform::NativePath stamp = TimestampName(std::chrono::system_clock::now());
  // Two runs in one second get "-2", "-3", ...: a run never mixes its backups with another's.
  for (int attempt = 1; attempt < 100; ++attempt) {
    platform::NativePath name = stamp;
    if (attempt > 1) {
      const std::string suffix = "-" + std::to_string(attempt);
      name += platform::NativePath(suffix.begin(), suffix.end());
    }
    platform::Error made = platform::MakeChildFolder(m_root_folder, name);
    if (made.code() == EEXIST) continue;
    if (!made.ok()) return made;
    platform::Error error;
    m_run_folder = platform::OpenChildFolder(m_root_folder, name, &error);
    if (m_run_folder) m_folder_path = m_root_folder.PathOf(name);
    return error;
  }
  return platform::Error(EEXIST, m_root_folder.path());
}

platform::Error BackupFolder::Keep(const std::u16string& key, const platform::Folder& folder,
                                   const platform::NativePath& name,
                                   platform::NativePath* kept_at) {
  if (!m_run_folder) {
    if (platform::Error error = MakeRunFolder(); !error.ok()) return error;
  }
  HeldWay way(m_run_folder, key);
  if (way.problem() != WayProblem::kNone) return way.error();
  if (platform::Error error = way.MakeMissing(); !error.ok()) return error;
  if (!platform::LinkWithin(folder, name, way.folder(), way.file_name()).ok()) {
    // Another file system, or one without hard links: a copy, checked.
    platform::Error error = CheckedCopy(folder.PathOf(name), way.folder(), way.file_name());
    if (!error.ok()) return error;
  }
  if (!way.StillHolds()) return platform::Error(ELOOP, way.FilePath());
  *kept_at = way.FilePath();
  return platform::Error();
}

}  // namespace repair
