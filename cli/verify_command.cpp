// verify (to come).
#include "cli/commands.h"

void AddVerifyCommand(CLI::App* app, int* exit_status) { (void)app; (void)exit_status; }
