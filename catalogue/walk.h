// The installation walk: every file below a game directory, with its relative path and CRC-32.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "checksum/file_crc.h"
#include "platform/platform.h"

namespace catalogue {

// What the walk tells while it runs, each thing left out with what it knows of why. Every method
// has an empty default.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // A file is about to be opened.
  virtual void OnFile(const platform::NativePath& /*full_path*/) {}
  // Bytes of the current file were checksummed.
  virtual void OnBytes(std::uint64_t /*bytes*/) {}
  // A file was left out because it could not be read whole: file says how (not opened, a read
  // failed part way, no memory) and its error names the file.
  virtual void OnUnreadable(const checksum::FileCrc& /*file*/) {}
  // A file was left out because its name is not valid text, so it has no catalogue key.
  virtual void OnBadName(const platform::NativePath& /*full_path*/) {}
  // A directory could not be listed: error holds the cause and the directory.
  virtual void OnCannotList(const platform::Error& /*error*/) {}
};

// Calls visit(full path) for each file below directory, depth first in listing order. Directories
// whose names begin with "." and links to directories are not entered; files of any name are
// visited. Each full path is directory + "/" + name, whatever directory ends with.
using FileVisitor = std::function<void(const platform::NativePath& full_path)>;
// False when directory itself could not be listed.
bool ForEachFile(const platform::NativePath& directory, const FileVisitor& visit,
                 WalkObserver* observer);

// The catalogue key of a file: its full path without the first root_length native units (the
// game directory), as UTF-16; nothing when the rest is not valid text.
std::optional<std::u16string> RelativeKey(const platform::NativePath& full_path,
                                          std::size_t root_length);

// Adds a record (key, CRC-32) for every file below game_directory that can be read whole.
// The first record for a key stays. False when game_directory itself could not be listed
// (missing, not a directory, refused): then nothing was added. Each file is handed to `workers`
// threads as soon as the listing finds it (1: read on this thread as it is found), at most a few
// thousand held at a time; the observer hears the same things in the same order whatever the
// number, on this thread.
bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer, unsigned workers = 1);

}  // namespace catalogue
