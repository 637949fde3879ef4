// The folders from an anchor (the game folder, a backup folder) down to a key's file, each held
// open in turn: what is written for the key lands in them, never through a link, whatever is
// renamed or swapped on the way meanwhile.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace repair {

enum class WayProblem {
  kNone,
  kNotAKey,     // the key has no plain names between its "/" (empty, ".", "..", a separator)
  kLink,        // a folder on the way is a link or junction
  kNotAFolder,  // something on the way is no folder
  kCannotOpen,  // a folder on the way could not be opened or made: error says why
};

class HeldWay {
 public:
  // Opens every existing folder of key's path below anchor (which must outlive the way); the
  // first missing one and those below it stay missing until MakeMissing.
  HeldWay(const platform::Folder& anchor, const std::u16string& key);

  WayProblem problem() const { return m_problem; }
  // The cause, naming the folder concerned.
  const platform::Error& error() const { return m_error; }
  // Whether a folder on the way is missing (nothing is then at the file's name either).
  bool missing() const { return m_folders.size() < m_names.size(); }

  // Makes the missing folders, each inside the one held before it; 0 or the first error
  // (ENOTDIR when something else took a name, ELOOP for a link).
  platform::Error MakeMissing();
  // The folder holding the file (the anchor for a key at the top) and the file's name in it;
  // only when no problem and nothing is missing.
  const platform::Folder& folder() const;
  const platform::NativePath& file_name() const { return m_file_name; }
  // The file's path as people read it.
  platform::NativePath FilePath() const { return folder().PathOf(m_file_name); }

  // Whether every held folder is still at its name: none renamed away or swapped for a link.
  bool StillHolds() const;
  // Removes the folders MakeMissing made, innermost first, as long as they are empty: a failed
  // repair leaves the folder as it found it.
  void RemoveFoldersMade();

 private:
  // Opens the folder names[index] inside the last one held; false with the problem set when not.
  bool OpenNext(bool* absent);
  const platform::Folder& Last() const;
  void Stop(WayProblem problem, platform::Error error);

  const platform::Folder& m_anchor;
  std::vector<platform::NativePath> m_names;  // the folders on the way, outermost first
  std::vector<platform::Folder> m_folders;    // those held, in the same order
  std::size_t m_made = 0;                     // how many of the last held MakeMissing made
  platform::NativePath m_file_name;
  WayProblem m_problem = WayProblem::kNone;
  platform::Error m_error;
};

}  // namespace repair
