// The command line's subcommands. Each adds itself to the app; its callback stores the exit
// status: 0 success, 1 problems found, 2 could not do the job.
#pragma once

#include <CLI/CLI.hpp>

void AddCrcCommand(CLI::App* app, int* exit_status);
void AddExportCommand(CLI::App* app, int* exit_status);
void AddVerifyCommand(CLI::App* app, int* exit_status);
void AddDiagnoseCommand(CLI::App* app, int* exit_status);
void AddShowCommand(CLI::App* app, int* exit_status);
void AddAnalyseCommand(CLI::App* app, int* exit_status);
