// Where good copies of an installation's files come from when they are repaired: one small
// interface, so that a folder (a second installation, an unpacked installer) and later other kinds
// of source serve the repair alike.
#pragma once

#include <string>

#include "platform/platform.h"

namespace repair {

class RepairSource {
 public:
  virtual ~RepairSource() = default;
  // Opens the candidate for the catalogue key for reading; a closed handle with *error set when
  // there is none (ENOENT or ENOTDIR: absent) or it cannot be opened.
  virtual platform::File OpenCandidate(const std::u16string& key, platform::Error* error) const = 0;
  // Where the candidate for key is, for people reading the plan; empty for a key it cannot hold.
  virtual platform::NativePath Where(const std::u16string& key) const = 0;
};

// A folder laid out as the game folder: the candidate for key K is folder + K, with the key
// checked as verification checks it (verify::EntryPath). Links inside the folder are followed:
// reading through them writes nothing and cannot harm the installation, and whatever is read is
// only taken when its CRC-32 is the catalogue's. Only a regular file is opened.
class FolderSource : public RepairSource {
 public:
  explicit FolderSource(platform::NativePath folder) : m_folder(std::move(folder)) {}
  platform::File OpenCandidate(const std::u16string& key, platform::Error* error) const override;
  platform::NativePath Where(const std::u16string& key) const override;

 private:
  platform::NativePath m_folder;
};

}  // namespace repair
