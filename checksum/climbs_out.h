// The one test of whether a relative name may lead out of the directory it is taken below: the
// names of a checksum list (UTF-8) and the keys of a catalogue (UTF-16) both pass through it.
#pragma once

#include <string_view>

namespace checksum {

// Whether the name steps up a directory: a ".." component between "/" or "\" separators (both
// count, so that a name cannot climb out on either kind of system).
bool ClimbsOut(std::string_view name);
bool ClimbsOut(std::u16string_view name);

}  // namespace checksum
