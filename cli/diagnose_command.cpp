// diagnose (to come).
#include "cli/commands.h"

void AddDiagnoseCommand(CLI::App* app, int* exit_status) { (void)app; (void)exit_status; }
