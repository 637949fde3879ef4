// The words for the files analyse passed over in a mailed folder or archive, and the ids
// analyse --json gives them.
#pragma once

#include <string>

#include "diagnose/log_sources.h"

namespace texts {

// "tavrin-doctor-cli: NAME: passed over: why" (name as UserName gives it, made Printable).
std::string PassedOverLine(const diagnose::PassedOver& file);
// Why, in words.
std::string PassedOverReason(const diagnose::PassedOver& file);
// "not_a_unity_log", "unreadable", "overlapping", "nested_archive", "not_a_file",
// "link_to_folder".
const char* PassOverId(diagnose::PassOver reason);

}  // namespace texts
