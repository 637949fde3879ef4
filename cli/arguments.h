// What the command line's options share: arguments that name files may not be empty.
#pragma once

#include <CLI/CLI.hpp>

// Refuses an empty argument: "" would otherwise stand for the current or the root directory.
const CLI::Validator& NonEmpty();

// -j N / --jobs N: threads reading files, 1 to the most allowed; the default, one per processor.
void AddJobsOption(CLI::App* command, unsigned* jobs);
