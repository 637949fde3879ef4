// The options several commands share, each command's own registration (cli/*_command.cpp) adding
// them in the same words; command_line.cpp defines them beside the list of commands.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

// Refuses an empty argument: "" would otherwise stand for the current or the root directory.
const CLI::Validator& NonEmpty();

// -j N / --jobs N: threads reading files, 1 to the most allowed; the default, one per processor it
// may use.
void AddJobsOption(CLI::App* command, unsigned* jobs);

// --catalogues DIR: where the release catalogues are; *catalogues stays empty when not given, and
// the core then searches the folders the help names, in that order.
void AddCataloguesOption(CLI::App* command, std::string* catalogues);

// Where a command's crash log is, exactly one of: GAME_DIR (the game's own log) or --log, one file
// (logs a std::string) or several (a std::vector<std::string>). Returns GAME_DIR, for options that
// need it.
CLI::Option* AddLogSource(CLI::App* command, const std::string& description, std::string* game_dir,
                          std::string* log, const std::string& log_description);
CLI::Option* AddLogSource(CLI::App* command, const std::string& description, std::string* game_dir,
                          std::vector<std::string>* logs, const std::string& logs_description);
