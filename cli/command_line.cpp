// The command line as a whole: the options several commands share, the list of commands, the
// exit statuses' footer under every help and the usage errors. Each command's own options and help
// are in its file (cli/*_command.cpp), beside its run.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "checksum/parallel_crc.h"
#include "cli/analyse_command.h"
#include "cli/check_command.h"
#include "cli/command_options.h"
#include "cli/command_suggestion.h"
#include "cli/crc_command.h"
#include "cli/diagnose_command.h"
#include "cli/export_command.h"
#include "cli/pack_command.h"
#include "cli/publish_command.h"
#include "cli/repair_command.h"
#include "cli/report_command.h"
#include "cli/show_command.h"
#include "cli/standard_output.h"
#include "cli/verify_command.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

const CLI::Validator& NonEmpty() {
  static const CLI::Validator validator(
      [](std::string& value) { return value.empty() ? std::string(texts::kEmptyArgument) : ""; },
      "", "NONEMPTY");
  return validator;
}

void AddJobsOption(CLI::App* command, unsigned* jobs) {
  // Asked once, not once per command: each asking reads the affinity and the control groups'
  // quotas, some ten system calls, and the line is parsed before any file is read.
  static const unsigned default_jobs = checksum::DefaultWorkers();
  *jobs = default_jobs;
  command
      ->add_option(
          "-j,--jobs", *jobs,
          "Threads reading files (default: one per usable processor; 1: one file at a time)")
      ->capture_default_str()
      ->check(CLI::Range(1u, checksum::kMaxWorkers));
}

void AddCataloguesOption(CLI::App* command, std::string* catalogues) {
  command
      ->add_option("--catalogues", *catalogues,
                   "Directory holding the release catalogues (default: the first of these that "
                   "holds one: the current directory, the program's own directory, "
                   "tavrin-doctor/catalogues below $XDG_DATA_HOME (~/.local/share) and below "
                   "each of $XDG_DATA_DIRS (/usr/local/share:/usr/share), the last two not on "
                   "Windows; else the current directory)")
      ->option_text("DIR")
      ->check(NonEmpty());
}

namespace {

template <typename Logs>
CLI::Option* AddLogSourceOf(CLI::App* command, const std::string& description,
                            std::string* game_dir, Logs* logs,
                            const std::string& logs_description) {
  CLI::Option_group* source = command->add_option_group("log", description);
  CLI::Option* game =
      source->add_option("GAME_DIR", *game_dir, "Game directory (the one holding Tavrin.exe)")
          ->check(NonEmpty());
  source->add_option("--log", *logs, logs_description)->check(NonEmpty());
  source->require_option(1);
  return game;
}

}  // namespace

CLI::Option* AddLogSource(CLI::App* command, const std::string& description, std::string* game_dir,
                          std::string* log, const std::string& log_description) {
  return AddLogSourceOf(command, description, game_dir, log, log_description);
}

CLI::Option* AddLogSource(CLI::App* command, const std::string& description, std::string* game_dir,
                          std::vector<std::string>* logs, const std::string& logs_description) {
  return AddLogSourceOf(command, description, game_dir, logs, logs_description);
}

namespace {

// A usage error as every error line is written, then where to look: two lines, the last without
// its line end. The message may quote what was typed, so control characters are escaped.
std::string UsageMessage(const std::string& message) {
  return texts::Fill(texts::kCliUsageError, {{"message", texts::Printable(message)}}) + "\n" +
         texts::kCliTryHelp;
}

// The names of app's commands, in the order they were added.
std::vector<std::string> CommandNames(CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

// The message for a first argument that is neither an option nor a command, naming the command
// it is closest to; nothing when args begins otherwise.
std::optional<std::string> NotACommandMessage(const std::vector<std::string>& args, CLI::App& app) {
  if (args.empty() || (!args.front().empty() && args.front().front() == '-')) return std::nullopt;
  const std::vector<std::string> commands = CommandNames(app);
  const std::string& word = args.front();
  if (std::find(commands.begin(), commands.end(), word) != commands.end()) return std::nullopt;
  std::string message = texts::Fill(texts::kCliNotACommand, {{"word", word}});
  if (const std::optional<std::string> closest = ClosestCommand(word, commands)) {
    message += texts::Fill(texts::kCliDidYouMean, {{"command", *closest}});
  }
  return message;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  CLI::App app{"Tavrin game doctor: checksums, catalogues, verification and crash-log advice",
               "tavrin-doctor-cli"};
  app.set_version_flag("--version", std::string("tavrin-doctor-cli ") + TAVRIN_VERSION);
  app.require_subcommand(1);
  // On Windows a path may begin with "/" (the current drive's root): options are "-x" and
  // "--name" everywhere. The commands take this setting over when they are added.
  app.allow_windows_style_options(false);
  // The commands, in the order the help lists them; each run sets the exit status: 0 success,
  // 1 problems found, 2 the job could not be done.
  int exit_status = 0;
  AddCrcCommand(&app, &exit_status);
  AddExportCommand(&app, &exit_status);
  AddVerifyCommand(&app, &exit_status);
  AddRepairCommand(&app, &exit_status);
  AddPackCommand(&app, &exit_status);
  AddPublishCommand(&app, &exit_status);
  AddDiagnoseCommand(&app, &exit_status);
  AddShowCommand(&app, &exit_status);
  AddAnalyseCommand(&app, &exit_status);
  AddCheckCommand(&app, &exit_status);
  AddReportCommand(&app, &exit_status);
  app.footer(texts::kCliExitStatuses);
  for (CLI::App* command : app.get_subcommands({})) command->footer(texts::kCliExitStatuses);
  app.failure_message(
      [](const CLI::App*, const CLI::Error& error) { return UsageMessage(error.what()) + "\n"; });
  if (const std::optional<std::string> message = NotACommandMessage(args, app)) {
    PrintError(UsageMessage(*message));
    return 2;
  }
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  return exit_status;
}
