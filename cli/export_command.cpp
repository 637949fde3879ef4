// export (to come).
#include "cli/commands.h"

void AddExportCommand(CLI::App* app, int* exit_status) { (void)app; (void)exit_status; }
