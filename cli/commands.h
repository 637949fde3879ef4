// The command line's subcommands: what each was asked, as the command line (command_line.cpp)
// fills it in, and the function that does it. Each returns the exit status: 0 success, 1
// problems found, 2 could not do the job.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
