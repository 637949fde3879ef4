// The expansion of named logs, folders and zip archives into the logs to read, and their opening.
#include "diagnose/log_sources.h"

#include <algorithm>
#include <utility>

#include "diagnose/zip_archive.h"
#include "platform/path_text.h"

namespace diagnose {
namespace {

// ASCII letters only, whatever the locale: names are compared with ASCII patterns.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string BaseName(const std::string& inner_path) {
  // "logs/a/Player.log" gives "Player.log"; a path ending in "/" gives an empty name, which
  // IsLogName refuses.
  const std::size_t slash = inner_path.rfind('/');
  return slash == std::string::npos ? inner_path : inner_path.substr(slash + 1);
}

bool IsZipName(const std::string& name) { return EndsWith(Lower(name), ".zip"); }

// "/" everywhere, and "\\" where paths are wide (Windows), so that "logs/" gives "logs/x.log".
bool IsSeparator(platform::NativeChar c) {
  return c == TAVRIN_NATIVE('/') || (sizeof(platform::NativeChar) > 1 && c == TAVRIN_NATIVE('\\'));
}

platform::NativePath Join(const platform::NativePath& folder, const platform::NativePath& name) {
  if (!folder.empty() && IsSeparator(folder.back())) return folder + name;
  return folder + TAVRIN_NATIVE("/") + name;
}

// A zip archive by its name, or else by its first bytes (a file that cannot be opened is left to
// be reported when it is read).
bool IsArchive(const platform::NativePath& path) {
  // The name settles it without opening the file, so a ".zip" that is damaged or not a zip at all
  // is still handled as an archive and not read as a plain log.
  if (IsZipName(platform::ToDisplay(path))) return true;
  platform::Error error;
  platform::File file = platform::OpenShared(path, &error);
  if (!file) return false;
  std::string head(kMagicBytes, '\0');
  // Cut to the bytes really read, so that a file shorter than kMagicBytes is not judged by the
  // NULs that filled the buffer.
  head.resize(file.Read(head.data(), head.size(), &error));
  return ContainerOf(head) == Container::kZip;
}

// A failure travels in the list as a source of its own: it keeps its place among the logs, the
// expansion goes on, and OpenLogSource later hands back this error instead of opening anything.
LogSource Failed(const platform::NativePath& path, const platform::Error& error) {
  LogSource source;
  source.path = path;
  source.error = error;
  return source;
}

void AddArchive(const platform::NativePath& path, std::vector<LogSource>* sources) {
  std::vector<ZipEntry> entries;
  platform::Error error;
  // Entries are named by their whole path inside the archive, while IsLogName expects a file's own
  // name.
  const auto is_log = [](const std::string& name) { return IsLogName(BaseName(name)); };
  if (!ListZipEntries(path, is_log, &entries, &error)) {
    sources->push_back(Failed(path, error));
    return;
  }
  if (entries.empty()) {
    sources->push_back(Failed(path, platform::Error(kNoLogInArchive, path)));
    return;
  }
  // Stable, so that entries with the same name keep the order in which they were listed.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  for (ZipEntry& entry : entries) {
    LogSource source;
    source.path = path;
    source.entry = std::move(entry.name);
    // The entry is opened by this offset, not by its name, so two entries of the same name each
    // lead to their own bytes.
    source.entry_offset = entry.offset;
    sources->push_back(std::move(source));
  }
}

void AddFile(const platform::NativePath& path, std::vector<LogSource>* sources) {
  if (IsArchive(path)) {
    AddArchive(path, sources);
    return;
  }
  LogSource source;
  source.path = path;
  sources->push_back(std::move(source));
}

void AddFolder(const platform::NativePath& folder, std::vector<LogSource>* sources) {
  std::vector<platform::DirectoryEntry> listing;
  platform::Error error;
  const bool listed = platform::ListDirectory(
      folder, [&](const platform::DirectoryEntry& entry) { listing.push_back(entry); }, &error);
  if (!listed) {
    sources->push_back(Failed(folder, error));
    return;
  }
  // Sorting before the walk makes the result independent of the order the system lists in. A
  // subfolder's logs land where its name sorts: "a.log", "b/x.log", "c.log".
  std::sort(listing.begin(), listing.end(),
            [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
              return a.name < b.name;
            });
  for (const platform::DirectoryEntry& entry : listing) {
    const platform::NativePath path = Join(folder, entry.name);
    if (entry.is_directory) {
      AddFolder(path, sources);
      continue;
    }
    const std::string name = platform::ToDisplay(entry.name);
    // Links to folders are passed over, so a link back up the tree cannot make the recursion
    // endless.
    if (entry.is_link_to_directory || !(IsLogName(name) || IsZipName(name))) continue;
    // A pipe or device among the logs would be waited on; a broken link is reported unreadable.
    const platform::PathKind kind = platform::KindOf(path);
    if (kind == platform::PathKind::kOther || kind == platform::PathKind::kDirectory) continue;
    AddFile(path, sources);
  }
}

}  // namespace

bool IsLogName(const std::string& name) {
  std::string lower = Lower(name);
  // "Player.log.GZ" is lowered, loses its last three characters and is accepted as "player.log".
  // The length test below refuses a bare ".log", and so ".log.gz" too.
  if (EndsWith(lower, ".gz")) lower.resize(lower.size() - 3);
  return lower == "output_log.txt" || (lower.size() > 4 && EndsWith(lower, ".log"));
}

std::vector<LogSource> ExpandLogSources(const std::vector<platform::NativePath>& named,
                                        Folders folders) {
  std::vector<LogSource> sources;
  for (const platform::NativePath& path : named) {
    // "-" is given its kind without asking the file system, so it means standard input even where
    // a file of that name exists.
    const platform::PathKind kind =
        path == TAVRIN_NATIVE("-") ? platform::PathKind::kOther : platform::KindOf(path);
    if (kind == platform::PathKind::kDirectory && folders == Folders::kWalked) {
      const std::size_t before = sources.size();
      AddFolder(path, &sources);
      // A folder that could not be listed, or an archive without logs, has already added a source
      // with its own error, so this one is added only when the walk yielded nothing at all.
      if (sources.size() == before) {
        sources.push_back(Failed(path, platform::Error(kNoLogInFolder, path)));
      }
    } else if (kind == platform::PathKind::kRegular) {
      // Only regular files get here, because looking for an archive opens the file and reads its
      // first bytes; on a pipe those bytes would be lost to the later read.
      AddFile(path, &sources);
    } else {
      // Standard input, pipes, devices, paths that do not exist and folders that are not to be
      // walked are passed on untouched; whatever is wrong with them shows when they are opened.
      LogSource source;
      source.path = path;
      sources.push_back(std::move(source));
    }
  }
  return sources;
}

std::string DisplayName(const LogSource& source) {
  const std::string path = platform::ToDisplay(source.path);
  return source.entry.empty() ? path : path + ":" + source.entry;
}

std::string UserName(const LogSource& source) {
  const std::string path = platform::ToUserPath(source.path);
  return source.entry.empty() ? path : path + ":" + source.entry;
}

std::unique_ptr<ByteSource> OpenLogSource(const LogSource& source, platform::Error* error) {
  if (!source.error.ok()) {
    *error = source.error;
    return nullptr;
  }
  if (!source.entry.empty()) {
    std::unique_ptr<ByteSource> entry = OpenZipEntry(source.path, source.entry_offset, error);
    if (!entry) return nullptr;
    // The entry's bytes go through Unpacked as a file's do, so a "Player.log.gz" inside a zip
    // archive has its gzip layer undone as well.
    return Unpacked(std::move(entry), source.path, ZipMet::kInArchive);
  }
  platform::File file = source.named ? platform::OpenNamedInput(source.path, error)
                                     : platform::OpenShared(source.path, error);
  if (!file) return nullptr;
  // The file moves into the returned source, which keeps it open for as long as the caller reads.
  return Unpacked(std::make_unique<OwnedFileBytes>(std::move(file)), source.path,
                  ZipMet::kFromPipe);
}

}  // namespace diagnose
