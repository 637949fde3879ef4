// What the command line's options share: arguments that name files may not be empty.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// Refuses an empty argument: "" would otherwise stand for the current or the root directory.
const CLI::Validator& NonEmpty();

// -j N / --jobs N: threads reading files, 1 to the most allowed; the default, one per processor.
void AddJobsOption(CLI::App* command, unsigned* jobs);

// --catalogues DIR: where the release catalogues are; *catalogues holds the default.
void AddCataloguesOption(CLI::App* command, std::string* catalogues);

// Where a command's crash log is, exactly one of: GAME_DIR (the game's own log) or --log, one file
// (logs a std::string) or several (a std::vector<std::string>). Returns GAME_DIR, for options that
// need it.
template <typename Logs>
CLI::Option* AddLogSource(CLI::App* command, const std::string& description, std::string* game_dir,
                          Logs* logs, const std::string& logs_description) {
  CLI::Option_group* source = command->add_option_group("log", description);
  CLI::Option* game =
      source->add_option("GAME_DIR", *game_dir, "Game directory (the one holding Tavrin.exe)")
          ->check(NonEmpty());
  source->add_option("--log", *logs, logs_description)->check(NonEmpty());
  source->require_option(1);
  return game;
}
