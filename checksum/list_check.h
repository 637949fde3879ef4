// Checking files against a checksum list, as `crc --check` does: each listed file is read whole
// and its CRC-32 compared with the listed one. A list is either of the form crc prints ("crc
// name") or an SFV list ("name CRC"); which one is found from the list itself (see ListFormat).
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

// The two forms of list. Blank lines are passed over in both. Until the form is known, a line
// beginning with "#" is passed over as a comment, and one beginning with ";" (the comment an SFV
// tool writes first) makes the list SFV. Otherwise the first line that is a checksum line in
// either form decides: a "crc  name" line (ParseListLine) makes it kChecksum, else a "name CRC"
// line (ParseSfvLine) makes it kSfv. From then on every line is read in that form alone: "#"
// lines are comments only in kChecksum, ";" lines only in kSfv.
enum class ListFormat {
  kUnknown,   // no line has decided yet (no checksum line, no ";" comment)
  kChecksum,  // "crc  name", as crc and show print it and sha256sum -c reads its own
  kSfv,       // "name CRC", as crc --sfv and show --sfv print it
};

// How a list is checked.
struct CheckOptions {
  // A listed file that does not exist (ENOENT) is neither counted nor told to the observer, as
  // sha256sum --ignore-missing does; other failures to read still count.
  bool ignore_missing = false;
};

// What a whole list gave.
struct ListCheck {
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t unreadable = 0;  // kCannotRead, kOutsideRoot and kNoMemory
  std::uint64_t bad_lines = 0;
  std::uint64_t missing_ignored = 0;  // CheckOptions::ignore_missing passed these over
  ListFormat format = ListFormat::kUnknown;
  platform::Error read_error;  // reading the list failed part way; earlier lines counted

  // The files checked (those ignored as missing aside).
  std::uint64_t entries() const { return matched + mismatched + unreadable; }
  // The checksum lines the list held, whether their files were checked or ignored as missing.
  std::uint64_t checksum_lines() const { return entries() + missing_ignored; }
  // Every file checked matched, at least one did, and the list was read to its end; with strict,
  // and every line was a checksum line (or blank, or a comment).
  bool ok(bool strict = false) const {
    return read_error.ok() && matched > 0 && matched == entries() && (!strict || bad_lines == 0);
  }
};

// Longest line kept; a longer one is a bad line and its bytes are skipped, not stored, so a
// hostile list cannot make memory grow.
constexpr std::size_t kMaxListLine = std::size_t{64} * 1024;

// Reads list to its end, line by line ("\n" ends a line; a last line without one counts), and
// checks every entry in order. Blank lines and comments (see ListFormat) are passed over silently,
// and so is a UTF-8 byte-order mark before the first line.
ListCheck CheckList(platform::File& list, const platform::NativePath& root,
                    ListCheckObserver* observer, const CheckOptions& options = {});

}  // namespace checksum
