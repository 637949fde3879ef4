// The expansion of named logs, folders and zip archives into the logs to read, and their opening.
#include "diagnose/log_sources.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "archive/zip_archive.h"
#include "diagnose/log_reader.h"
#include "diagnose/unity_log_head.h"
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
  if (IsZipName(platform::ToDisplay(path))) return true;
  platform::Error error;
  platform::File file = platform::OpenShared(path, &error);
  if (!file) return false;
  std::string head(archive::kMagicBytes, '\0');
  head.resize(file.Read(head.data(), head.size(), &error));
  return archive::ContainerOf(head) == archive::Container::kZip;
}

// A failure travels in the list as a source of its own: it keeps its place among the logs, the
// expansion goes on, and OpenLogSource later hands back this error instead of opening anything.
LogSource Failed(const platform::NativePath& path, const platform::Error& error) {
  LogSource source;
  source.path = path;
  source.error = error;
  return source;
}

// The budget of a file as it is found now: its size, or none known (standard input, a pipe).
std::shared_ptr<archive::InflationBudget> BudgetOf(const platform::File& file, bool regular) {
  return std::make_shared<archive::InflationBudget>(
      archive::InflationLimit(regular ? file.Size() : -1));
}

// Why bytes (a file or an entry, already unpacked) are no log by their first KiB: not a Unity
// log's, or not readable; nothing when they are a Unity log's.
std::optional<PassOver> LookAtHead(archive::ByteSource* bytes, platform::Error* error) {
  std::string head(kUnityLogHeadBytes, '\0');
  head.resize(bytes->Read(head.data(), head.size(), error));
  if (!error->ok()) {
    return error->code() == archive::kNestedArchive ? PassOver::kNestedArchive
                                                    : PassOver::kUnreadable;
  }
  if (LooksLikeUnityLog(head)) return std::nullopt;
  return PassOver::kNotAUnityLog;
}

// The logs the named paths stand for, and the files passed over on the way.
class Expansion {
 public:
  Expansion(std::vector<PassedOver>* passed_over, KnownNotALog known_not_a_log)
      : m_passedOver(passed_over), m_knownNotALog(std::move(known_not_a_log)) {}

  void AddFile(const platform::NativePath& path);
  void AddFolder(const platform::NativePath& folder);
  void Add(LogSource source) { m_sources.push_back(std::move(source)); }
  std::vector<LogSource> TakeSources() { return std::move(m_sources); }
  std::size_t size() const { return m_sources.size(); }

 private:
  void AddArchive(const platform::NativePath& path);
  void AddEntry(const platform::NativePath& path, archive::ZipEntry entry,
                const std::shared_ptr<archive::InflationBudget>& budget);
  void AddUnnamedFile(const platform::NativePath& path);
  void Skip(const platform::NativePath& path, std::string entry, PassOver reason,
            const platform::Error& error = platform::Error());

  std::vector<LogSource> m_sources;
  std::vector<PassedOver>* m_passedOver;
  KnownNotALog m_knownNotALog;
};

void Expansion::Skip(const platform::NativePath& path, std::string entry, PassOver reason,
                     const platform::Error& error) {
  if (m_passedOver == nullptr) return;
  m_passedOver->push_back(PassedOver{path, std::move(entry), reason, error});
}

void Expansion::AddArchive(const platform::NativePath& path) {
  std::vector<archive::ZipEntry> entries;
  platform::Error error;
  const auto everything = [](const std::string&) { return true; };
  if (!archive::ListZipEntries(path, everything, &entries, &error)) {
    Add(Failed(path, error));
    return;
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const archive::ZipEntry& a, const archive::ZipEntry& b) { return a.name < b.name; });
  platform::File file = platform::OpenShared(path, &error);
  const auto budget = BudgetOf(file, true);
  const std::size_t before = m_sources.size();
  for (archive::ZipEntry& entry : entries) AddEntry(path, std::move(entry), budget);
  if (m_sources.size() == before) Add(Failed(path, platform::Error(kNoLogInArchive, path)));
}

// An entry named as a log is taken; another is taken when its head is a Unity log's.
void Expansion::AddEntry(const platform::NativePath& path, archive::ZipEntry entry,
                         const std::shared_ptr<archive::InflationBudget>& budget) {
  if (entry.overlaps) {
    Skip(path, std::move(entry.name), PassOver::kOverlapping);
    return;
  }
  const std::string base = BaseName(entry.name);
  if (!IsLogName(base)) {
    if (IsZipName(base)) {
      Skip(path, std::move(entry.name), PassOver::kNestedArchive);
      return;
    }
    if (m_knownNotALog && m_knownNotALog(path, entry.name)) {
      Skip(path, std::move(entry.name), PassOver::kNotAUnityLog);
      return;
    }
    platform::Error error;
    std::unique_ptr<archive::ByteSource> bytes = archive::OpenZipEntry(path, entry.offset, &error);
    if (bytes) {
      bytes = archive::Unpacked(Budgeted(std::move(bytes), budget, path), path,
                                archive::ZipMet::kInArchive, budget);
    }
    const std::optional<PassOver> verdict =
        bytes ? LookAtHead(bytes.get(), &error) : PassOver::kUnreadable;
    if (verdict) {
      Skip(path, std::move(entry.name), *verdict, error);
      return;
    }
  }
  LogSource source;
  source.path = path;
  source.entry = std::move(entry.name);
  source.entry_offset = entry.offset;
  source.budget = budget;
  Add(std::move(source));
}

void Expansion::AddFile(const platform::NativePath& path) {
  if (IsArchive(path)) {
    AddArchive(path);
    return;
  }
  LogSource source;
  source.path = path;
  Add(std::move(source));
}

// A file in a folder not named as a log: a zip archive by its first bytes, or a log by its head.
void Expansion::AddUnnamedFile(const platform::NativePath& path) {
  if (IsArchive(path)) {
    AddArchive(path);
    return;
  }
  platform::Error error;
  platform::File file = platform::OpenShared(path, &error);
  std::optional<PassOver> verdict = PassOver::kUnreadable;
  if (file) {
    const auto budget = BudgetOf(file, true);
    const std::unique_ptr<archive::ByteSource> bytes = archive::Unpacked(
        std::make_unique<archive::FileBytes>(file), path, archive::ZipMet::kFromPipe, budget);
    verdict = LookAtHead(bytes.get(), &error);
  }
  if (verdict) {
    Skip(path, std::string(), *verdict, error);
    return;
  }
  LogSource source;
  source.path = path;
  Add(std::move(source));
}

void Expansion::AddFolder(const platform::NativePath& folder) {
  std::vector<platform::DirectoryEntry> listing;
  platform::Error error;
  const bool listed = platform::ListDirectory(
      folder, [&](const platform::DirectoryEntry& entry) { listing.push_back(entry); }, &error);
  if (!listed) {
    Add(Failed(folder, error));
    return;
  }
  std::sort(listing.begin(), listing.end(),
            [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
              return a.name < b.name;
            });
  for (const platform::DirectoryEntry& entry : listing) {
    const platform::NativePath path = Join(folder, entry.name);
    if (entry.is_directory) {
      AddFolder(path);
      continue;
    }
    if (entry.is_link_to_directory) {
      Skip(path, std::string(), PassOver::kLinkToFolder);
      continue;
    }
    // A pipe or device among the logs would be waited on; a broken link is reported unreadable.
    const platform::PathKind kind = platform::KindOf(path);
    if (kind == platform::PathKind::kOther || kind == platform::PathKind::kDirectory) {
      Skip(path, std::string(), PassOver::kNotAFile);
      continue;
    }
    const std::string name = platform::ToDisplay(entry.name);
    if (IsLogName(name) || IsZipName(name)) {
      AddFile(path);
    } else {
      AddUnnamedFile(path);
    }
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
                                        Folders folders, std::vector<PassedOver>* passed_over,
                                        const KnownNotALog& known_not_a_log) {
  Expansion expansion(passed_over, known_not_a_log);
  for (const platform::NativePath& path : named) {
    const platform::PathKind kind =
        path == TAVRIN_NATIVE("-") ? platform::PathKind::kOther : platform::KindOf(path);
    if (kind == platform::PathKind::kDirectory && folders == Folders::kWalked) {
      const std::size_t before = expansion.size();
      expansion.AddFolder(path);
      if (expansion.size() == before) {
        expansion.Add(Failed(path, platform::Error(kNoLogInFolder, path)));
      }
    } else if (kind == platform::PathKind::kRegular) {
      expansion.AddFile(path);
    } else {
      LogSource source;
      source.path = path;
      expansion.Add(std::move(source));
    }
  }
  return expansion.TakeSources();
}

LogSource GameLogSource(const platform::NativePath& game_directory) {
  LogSource game_log;
  game_log.path = LogPath(game_directory);
  game_log.named = false;
  return game_log;
}

std::vector<LogSource> AskedLogSources(const platform::NativePath& game_directory,
                                       const std::vector<platform::NativePath>& named,
                                       Folders folders, std::vector<PassedOver>* passed_over,
                                       const KnownNotALog& known_not_a_log) {
  std::vector<LogSource> sources;
  if (!game_directory.empty()) sources.push_back(GameLogSource(game_directory));
  for (LogSource& source : ExpandLogSources(named, folders, passed_over, known_not_a_log)) {
    sources.push_back(std::move(source));
  }
  return sources;
}

std::string DisplayName(const LogSource& source) {
  const std::string path = platform::ToDisplay(source.path);
  return source.entry.empty() ? path : path + ":" + source.entry;
}

std::string DisplayName(const PassedOver& file) {
  const std::string path = platform::ToDisplay(file.path);
  return file.entry.empty() ? path : path + ":" + file.entry;
}

std::string UserName(const LogSource& source) {
  const std::string path = platform::ToUserPath(source.path);
  return source.entry.empty() ? path : path + ":" + source.entry;
}

std::string UserName(const PassedOver& file) {
  const std::string path = platform::ToUserPath(file.path);
  return file.entry.empty() ? path : path + ":" + file.entry;
}

std::unique_ptr<archive::ByteSource> OpenLogSource(const LogSource& source,
                                                   platform::Error* error) {
  if (!source.error.ok()) {
    *error = source.error;
    return nullptr;
  }
  if (!source.entry.empty()) {
    std::unique_ptr<archive::ByteSource> entry =
        archive::OpenZipEntry(source.path, source.entry_offset, error);
    if (!entry) return nullptr;
    std::shared_ptr<archive::InflationBudget> budget = source.budget;
    if (!budget) budget = std::make_shared<archive::InflationBudget>(archive::kInflationCeiling);
    return archive::Unpacked(Budgeted(std::move(entry), budget, source.path), source.path,
                             archive::ZipMet::kInArchive, budget);
  }
  platform::File file = source.named ? platform::OpenNamedInput(source.path, error)
                                     : platform::OpenShared(source.path, error);
  if (!file) return nullptr;
  const bool regular = source.path != TAVRIN_NATIVE("-") &&
                       platform::KindOf(source.path) == platform::PathKind::kRegular;
  std::shared_ptr<archive::InflationBudget> budget = BudgetOf(file, regular);
  return archive::Unpacked(std::make_unique<archive::OwnedFileBytes>(std::move(file)), source.path,
                           archive::ZipMet::kFromPipe, std::move(budget));
}

}  // namespace diagnose
