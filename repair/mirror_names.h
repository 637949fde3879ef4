// The names a folder mirror may hold: a catalogue key laid out as a path below the mirror's
// folder must stay inside it and be a plain name that any web server serves on every system.
#pragma once

#include <string>

namespace repair {

// Whether key can be a mirror's path: "/" then plain names, none empty, "." or "..", none holding
// "\\", ":" or a control character, none a name Windows keeps for devices (NUL, CON, COM1, ...),
// and whole UTF-16 text (no half of a surrogate pair).
bool IsPublishableKey(const std::u16string& key);

// Whether a and b are the same text but for the case of ASCII letters.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b);

}  // namespace repair
