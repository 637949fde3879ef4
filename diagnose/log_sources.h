// The logs a command is asked to read: files, standard input, pipes, the logs inside zip
// archives and below folders, each with the name it is reported by, and each opened as bytes
// for the one log reader (gzip decompressed on the way).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "archive/inflation_budget.h"
#include "platform/platform.h"

namespace diagnose {

// Causes of a mailed input that holds no log, numbered after archive::ArchiveError's.
enum LogSourceError : platform::ErrorCode {
  kNoLogInArchive = -1008,  // a zip archive none of whose entries is named as a log
  kNoLogInFolder = -1009,   // a folder named to be walked with no log below it
};

// One log to read.
struct LogSource {
  platform::NativePath path;       // the log's file, or the zip archive holding it
  std::string entry;               // the log's name inside the archive, "/" between folders; empty
                                   // when path is the log itself
  std::uint64_t entry_offset = 0;  // the entry's place in the archive's directory
  bool named = true;      // named by the user ("-", a pipe, a device too), or found in a folder or
                          // archive; false: the game's own log, only a regular file is opened
  platform::Error error;  // not ok: what could not be listed to find logs (a folder or archive)
  // What the file (the archive, for an entry) may inflate to in all, shared by an archive's
  // entries; none: the limit is worked out when the file is opened.
  std::shared_ptr<archive::InflationBudget> budget;
};

// Why a file met in a folder or an archive was not read as a log.
enum class PassOver {
  kNotAUnityLog,   // not named as a log, and its first KiB is not a Unity player log's
  kUnreadable,     // not named as a log, and its first KiB could not be read (error says why)
  kOverlapping,    // a zip entry whose data overlaps another entry's: a zip bomb, never read
  kNestedArchive,  // a zip archive inside an archive: not opened
  kNotAFile,       // a pipe or device: never waited on
  kLinkToFolder,   // a link to a folder: never followed
};

// A file passed over, named as a log is (path, and entry inside an archive).
struct PassedOver {
  platform::NativePath path;
  std::string entry;
  PassOver reason = PassOver::kNotAUnityLog;
  platform::Error error;  // kUnreadable: why
};

// Whether a file of this name is a crash log a folder or an archive may hold: "*.log" (the
// engine's "Player.log" and "Player-prev.log" among them), "output_log.txt", or either of those
// with ".gz" after it; letters of any case. name is a file's own name (no folder), in UTF-8.
bool IsLogName(const std::string& name);

// Whether to read a named folder's logs or refuse the folder as a log.
enum class Folders { kRefused, kWalked };

// The logs the named paths stand for, in the order named:
// - "-", a pipe or a device: itself (read straight through; a zip archive there is refused);
// - a zip archive (by its magic bytes, or a name ending in ".zip"): each entry IsLogName accepts,
//   and each other one whose first KiB, inflated, LooksLikeUnityLog (a nested archive is not
//   opened), sorted by name; an entry whose data overlaps another's is never read; one source
//   with the error when the archive cannot be read or holds no log;
// - with Folders::kWalked, a folder: every log file below it (IsLogName, or a regular file
//   whose first KiB, gunzipped if it is gzip, LooksLikeUnityLog; "*.zip" and files that begin
//   as zip archives expanded as above), each folder's entries sorted by name and a subfolder's
//   logs in its place; links to files are followed, links to folders never; a folder that cannot
//   be listed is one source with the error, and the walk goes on; a named folder with no log
//   below it is one source with kNoLogInFolder;
// - anything else: itself, as a plain or gzip log (decided by its first bytes when read).
// Every file met in a folder or an archive and not taken is added to *passed_over (when given),
// in the order met. An archive's entry not named as a log that known_not_a_log (when given)
// accepts is passed over as kNotAUnityLog without being read: the caller knows more of some
// archives (a support bundle's own documents) than their first KiB would tell.
using KnownNotALog =
    std::function<bool(const platform::NativePath& archive, const std::string& entry)>;
std::vector<LogSource> ExpandLogSources(const std::vector<platform::NativePath>& named,
                                        Folders folders,
                                        std::vector<PassedOver>* passed_over = nullptr,
                                        const KnownNotALog& known_not_a_log = {});

// The game's own crash log (LogPath below game_directory) as a source not named by the user: only
// a regular file is opened there.
LogSource GameLogSource(const platform::NativePath& game_directory);

// The logs a command is asked to read: the game's own log when game_directory is not empty (the
// user gave a game folder), then the named paths as ExpandLogSources gives them.
std::vector<LogSource> AskedLogSources(const platform::NativePath& game_directory,
                                       const std::vector<platform::NativePath>& named,
                                       Folders folders,
                                       std::vector<PassedOver>* passed_over = nullptr,
                                       const KnownNotALog& known_not_a_log = {});

// The name a log is reported by: the path, and for an archive's entry "archive.zip:inner/path";
// the path in UTF-8 with what does not decode replaced (platform::ToDisplay), the entry's name as
// the archive stores it, for JSON (which replaces what is not UTF-8 in it).
std::string DisplayName(const LogSource& source);
std::string DisplayName(const PassedOver& file);
// The same for messages on a terminal (platform::ToUserPath: "\" between folders on Windows).
std::string UserName(const LogSource& source);
std::string UserName(const PassedOver& file);

// Opens a log to be read, its gzip compression undone; nullptr with *error set when it cannot be
// opened (or source.error when listing it failed). What is inflated (a gzip log, an archive's
// entries) is counted against the file's inflation limit: past it a read fails with
// kInflationLimit.
std::unique_ptr<archive::ByteSource> OpenLogSource(const LogSource& source, platform::Error* error);

}  // namespace diagnose
