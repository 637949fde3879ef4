// Checking files against a checksum list, as `crc --check` does: each listed file is read whole
// and its CRC-32 compared with the listed one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checksum/climbs_out.h"
#include "checksum/crc_list.h"
#include "platform/platform.h"

namespace checksum {

enum class CheckStatus {
  kMatch,        // the file's CRC-32 is the listed one
  kMismatch,     // read whole, and its CRC-32 differs
  kCannotRead,   // missing, not a regular file, or a read failed part way: error says why
  kOutsideRoot,  // a root was given and the name has a ".." component: never opened
  kNoMemory,     // the read buffer could not be obtained
};

struct EntryCheck {
  CheckStatus status = CheckStatus::kMatch;
  platform::Error error;  // kCannotRead: the system's reason and the file's path
};

// The path a listed name stands for: the name itself when root is empty (relative to the working
// directory, or absolute); otherwise below root, joined with "/" unless the name begins with one
// (the catalogue's form, "/Tavrin.exe").
platform::NativePath ListedPath(const platform::NativePath& root, const std::string& name);

// Checks one entry against the file ListedPath(root, entry.name). With a root, a name that
// ClimbsOut (climbs_out.h) is refused, so nothing outside root is opened.
EntryCheck CheckEntry(const ListEntry& entry, const platform::NativePath& root);

// Told about each line of a list as it is checked.
class ListCheckObserver {
 public:
  virtual ~ListCheckObserver() = default;
  virtual void OnEntry(const ListEntry& /*entry*/, const EntryCheck& /*check*/) {}
  // A line that is not a checksum line (1-based number); it is passed over.
  virtual void OnBadLine(std::uint64_t /*line_number*/) {}
};

// What a whole list gave.
struct ListCheck {
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t unreadable = 0;  // kCannotRead, kOutsideRoot and kNoMemory
  std::uint64_t bad_lines = 0;
  platform::Error read_error;  // reading the list failed part way; earlier lines counted

  std::uint64_t entries() const { return matched + mismatched + unreadable; }
  // Every listed file matched, the list was read to its end and held at least one entry.
  bool ok() const { return read_error.ok() && entries() > 0 && matched == entries(); }
};

// Longest line kept; a longer one is a bad line and its bytes are skipped, not stored, so a
// hostile list cannot make memory grow.
constexpr std::size_t kMaxListLine = std::size_t{64} * 1024;

// Reads list to its end, line by line ("\n" ends a line; a last line without one counts), and
// checks every entry in order. Blank lines and lines beginning with "#" are passed over silently,
// and so is a UTF-8 byte-order mark before the first line.
ListCheck CheckList(platform::File& list, const platform::NativePath& root,
                    ListCheckObserver* observer);

}  // namespace checksum
