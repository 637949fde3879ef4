// tavrin-doctor-cli: the doctor's jobs for support staff and scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "platform/platform.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Tavrin game doctor: checksums, catalogues, verification and crash-log advice",
               "tavrin-doctor-cli"};
  app.set_version_flag("--version", std::string("tavrin-doctor-cli ") + TAVRIN_VERSION);
  app.require_subcommand(1);
  // On Windows a path may begin with "/" (the current drive's root): options are "-x" and
  // "--name" everywhere. The commands take this setting over when they are added.
  app.allow_windows_style_options(false);
  int exit_status = 0;
  AddCrcCommand(&app, &exit_status);
  AddExportCommand(&app, &exit_status);
  AddVerifyCommand(&app, &exit_status);
  AddDiagnoseCommand(&app, &exit_status);
  AddShowCommand(&app, &exit_status);
  AddAnalyseCommand(&app, &exit_status);
  try {
    // CLI11 takes the arguments last first, without the program name.
    std::vector<std::string> args = platform::CommandLineUtf8(argc, argv);
    std::reverse(args.begin(), args.end());
    if (!args.empty()) args.pop_back();
    app.parse(args);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  return exit_status;
}

}  // namespace

// Nothing escapes: a failure of the program itself (out of memory, say) is one line and status 2.
int main(int argc, char** argv) {
  platform::ReportWriteErrorsAsErrors();
  platform::RemoveTemporaryFilesOnInterrupt();
  try {
    const int status = Run(argc, argv);
    // What was printed must have arrived: a full disk or a closed pipe is a failure, named by
    // the cause of the first write that failed.
    if (const platform::ErrorCode error = FinishStandardOutput()) {
      PrintLine(texts::ErrorLine(texts::kStandardOutput, error), stderr);
      return 2;
    }
    return status;
  } catch (const std::exception& error) {
    PrintLine(texts::FailureLine(error.what()), stderr);
  } catch (...) {
    PrintLine(texts::FailureLine(texts::kReasonUnknown), stderr);
  }
  return 2;
}
