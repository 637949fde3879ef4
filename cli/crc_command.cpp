// crc FILE... and crc --check LIST [--root DIR]: the CRC-32 of each file, and files checked
// against such lines, as the classic checksum tools print and check them.
#include "checksum/crc_list.h"
#include "checksum/file_crc.h"
#include "checksum/list_check.h"
#include "checksum/parallel_crc.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"

namespace {

struct CrcArgs {
  std::vector<std::string> files;
  std::string list;  // --check
  std::string root;  // --root
  unsigned jobs = 1;
};

checksum::FileCrc CrcOfStandardInput() {
  checksum::FileCrc result;
  platform::File input = platform::StandardInput(&result.error);
  if (!input) {
    result.status = checksum::FileCrcStatus::kCannotOpen;
    return result;
  }
  return checksum::CrcOfStream(input);
}

// One line per file in argument order, whatever the number of jobs; "-" (standard input) is read
// in its turn.
int RunCrc(const std::vector<std::string>& names, unsigned jobs) {
  checksum::FileList files;
  for (const std::string& name : names) {
    files.push_back(name == "-" ? std::nullopt
                                : std::optional<platform::NativePath>(platform::FromUtf8(name)));
  }
  int status = 0;
  checksum::ParallelCallbacks callbacks;
  callbacks.done = [&](std::size_t i, const checksum::FileCrc* file) {
    const checksum::FileCrc result = file != nullptr ? *file : CrcOfStandardInput();
    if (result.status == checksum::FileCrcStatus::kOk) {
      PrintLine(checksum::FormatListLine(result.crc, names[i]));
      return true;
    }
    PrintError(texts::FileCrcFailureLine(names[i], result));
    status = 2;
    return true;
  };
  checksum::ChecksumFiles(files, jobs, callbacks);
  return status;
}

// One line per listed file on standard output; the reason for an unread one on standard error.
class CheckPrinter : public checksum::ListCheckObserver {
 public:
  void OnEntry(const checksum::ListEntry& entry, const checksum::EntryCheck& check) override {
    const std::string name = checksum::ReportName(entry.name);
    const std::string reason = texts::CheckReasonLine(name, check);
    if (!reason.empty()) PrintError(reason);
    PrintLine(texts::CheckLine(name, check));
  }
};

// Exit 0 when every listed file matched, 1 when one differed or could not be read, 2 when the
// list itself could not be read or held no checksum line.
int RunCheck(const std::string& list, const std::string& root) {
  platform::Error error;
  platform::File file = platform::OpenNamedInput(platform::FromUtf8(list), &error);
  if (!file) {
    PrintError(texts::ErrorLine(list, error));
    return 2;
  }
  CheckPrinter printer;
  const checksum::ListCheck result = checksum::CheckList(file, platform::FromUtf8(root), &printer);
  if (!result.read_error.ok()) {
    PrintError(texts::ErrorLine(list, result.read_error));
    return 2;
  }
  if (result.entries() == 0) {
    PrintError(texts::NoEntriesLine(list));
    return 2;
  }
  for (const std::string& warning : texts::CheckWarnings(result)) PrintError(warning);
  return result.ok() ? 0 : 1;
}

}  // namespace

void AddCrcCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "crc", "CRC-32 of each file ('-': standard input), or --check files against a list");
  auto args = std::make_shared<CrcArgs>();
  CLI::Option* files =
      command->add_option("FILE", args->files, "Files to checksum")->check(NonEmpty());
  CLI::Option* check = command->add_option(
      "-c,--check", args->list, "Check the files named by LIST's 'crc  name' lines ('-': stdin)");
  check->option_text("LIST")->check(NonEmpty())->excludes(files);
  command->add_option("--root", args->root, "With --check: names are below DIR")
      ->option_text("DIR")
      ->check(NonEmpty())
      ->needs(check);
  AddJobsOption(command, &args->jobs);
  command->callback([args, check, exit_status] {
    if (check->count() > 0) {
      *exit_status = RunCheck(args->list, args->root);
    } else if (args->files.empty()) {
      throw CLI::RequiredError("FILE or --check");
    } else {
      *exit_status = RunCrc(args->files, args->jobs);
    }
  });
}
