// The installation walk: every file below a game directory, with its relative path and CRC-32.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/platform.h"

namespace catalogue {

enum class SkipReason {
  kCannotOpen,  // the file could not be opened (gone, refused, locked)
  kReadError,   // a read failed part way
  kNoMemory,    // no buffer to read it into
  kBadName,     // its name is not valid text, so it has no catalogue key
  kCannotList,  // a directory that could not be listed
};

// What the walk tells while it runs. Every method has an empty default.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // A file is about to be opened.
  virtual void OnFile(const platform::NativePath& /*full_path*/) {}
  // Bytes of the current file were checksummed.
  virtual void OnBytes(std::uint64_t /*bytes*/) {}
  // A file or directory was left out.
  virtual void OnSkipped(const platform::NativePath& /*full_path*/, SkipReason /*reason*/,
                         platform::ErrorCode /*error*/) {}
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
// (missing, not a directory, refused): then nothing was added. With workers > 1 the tree is
// listed first and its files read by that many threads; the observer hears the same things in
// the same order either way, on this thread.
bool WalkDirectory(const platform::NativePath& game_directory, Catalogue* entries,
                   WalkObserver* observer, unsigned workers = 1);

}  // namespace catalogue
