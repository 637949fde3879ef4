// Where installed data lies by the XDG Base Directory rules, worked out from the variables' values
// so that the rules can be tested without changing the process's environment.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The data folders the XDG Base Directory specification names, most important first:
// data_home ($XDG_DATA_HOME; home + "/.local/share" when empty), then each entry of data_dirs
// ($XDG_DATA_DIRS, separated by ":"; "/usr/local/share:/usr/share" when empty). An unset
// variable is passed as empty. The specification calls relative paths invalid: they are left out,
// as is the default data home when home is not absolute. Trailing "/" are dropped and a folder
// named twice is kept only where it first appears.
std::vector<std::string> XdgDataDirectories(const std::string& data_home,
                                            const std::string& data_dirs, const std::string& home);

}  // namespace platform
