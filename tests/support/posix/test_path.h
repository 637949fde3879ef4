// A test path where the system's own form is bytes (UTF-8): a plain string.
#pragma once

#include <string>

using TestPath = std::string;
