// crc [--sfv] FILE... and crc --check LIST [--root DIR] ...: the CRC-32 of each file, as a
// checksum or an SFV list, and files checked against such lists, as sha256sum -c checks.
#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

#include "checksum/crc_list.h"
#include "checksum/file_crc.h"
#include "checksum/list_check.h"
#include "checksum/parallel_crc.h"
#include "cli/command_options.h"
#include "cli/crc_command.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/checksum_texts.h"
#include "resources/outcome_texts.h"

namespace {

checksum::FileCrc CrcOfStandardInput() {
  checksum::FileCrc result;
  platform::File input = platform::StandardInput(&result.error);
  if (!input) {
    result.status = checksum::FileCrcStatus::kCannotOpen;
    return result;
  }
  return checksum::CrcOfStream(input);
}

// The line for one file: "crc  name", or with sfv "name CRC".
std::string FileLine(checksum::Crc32 crc, const std::string& name, bool sfv) {
  return sfv ? checksum::FormatSfvLine(crc, name) : checksum::FormatListLine(crc, name);
}

// The names --sfv can list (all of them without it); each other one is named on standard error.
std::vector<std::string> ListableNames(const CrcArgs& args) {
  std::vector<std::string> listable;
  for (const std::string& name : args.files) {
    if (!args.sfv || checksum::SfvCanHold(name, platform::BackslashSeparatesFolders())) {
      listable.push_back(name);
    } else {
      PrintError(texts::NotSfvNameLine(name));
    }
  }
  return listable;
}

// One line per file in argument order, whatever the number of jobs; "-" (standard input) is read
// in its turn. An SFV list begins with its comment line; a name it cannot hold is named on
// standard error, and its file not read.
int PrintCrcs(const CrcArgs& args) {
  if (args.sfv) PrintLine(texts::SfvHeaderLine());
  const std::vector<std::string> names = ListableNames(args);
  int status = names.size() == args.files.size() ? 0 : 2;
  checksum::FileList files;
  for (const std::string& name : names) {
    files.push_back(name == "-" ? std::nullopt
                                : std::optional<platform::NativePath>(platform::FromUtf8(name)));
  }
  checksum::ParallelCallbacks callbacks;
  callbacks.done = [&](std::size_t i, const checksum::FileCrc* file) {
    const checksum::FileCrc result = file != nullptr ? *file : CrcOfStandardInput();
    if (result.status == checksum::FileCrcStatus::kOk) {
      PrintLine(FileLine(result.crc, names[i], args.sfv));
      return true;
    }
    PrintError(texts::FileCrcFailureLine(names[i], result));
    status = 2;
    return true;
  };
  checksum::ChecksumFiles(files, args.jobs, callbacks);
  return status;
}

// One line per listed file on standard output (as the output option asks); the reason for an
// unread one on standard error.
class CheckPrinter : public checksum::ListCheckObserver {
 public:
  CheckPrinter(const std::string& list, CheckOutput output) : m_list(list), m_output(output) {}

  void OnEntry(const checksum::ListEntry& entry, const checksum::EntryCheck& check) override {
    const std::string name = checksum::ReportName(entry.name);
    const std::string reason = texts::CheckReasonLine(name, check);
    if (!reason.empty()) PrintError(reason);
    if (m_output == CheckOutput::kStatus) return;
    if (m_output == CheckOutput::kQuiet && check.status == checksum::CheckStatus::kMatch) return;
    PrintLine(texts::CheckLine(name, check));
  }

  void OnBadLine(std::uint64_t line_number) override {
    if (m_output == CheckOutput::kWarn) PrintError(texts::CheckBadLineWarning(m_list, line_number));
  }

 private:
  const std::string& m_list;
  CheckOutput m_output;
};

// The warnings at the end of a check, as sha256sum -c gives them; none with --status.
void PrintCheckSummary(const CrcArgs& args, const checksum::ListCheck& result) {
  if (args.output == CheckOutput::kStatus) return;
  for (const std::string& warning : texts::CheckWarnings(result)) PrintError(warning);
  if (args.ignore_missing && result.matched == 0) PrintError(texts::NoFileVerifiedLine(args.list));
}

// Exit 0 when every listed file matched (and with --strict every line was a checksum line), 1
// when one differed or could not be read, none was checked, or the list held no checksum line;
// 2 when the list itself could not be read.
int RunCheck(const CrcArgs& args) {
  const std::string& list = args.list;
  platform::Error error;
  platform::File file = platform::OpenNamedInput(platform::FromUtf8(list), &error);
  if (!file) {
    PrintError(texts::ErrorLine(list, error));
    return 2;
  }
  CheckPrinter printer(list, args.output);
  checksum::CheckOptions options;
  options.ignore_missing = args.ignore_missing;
  const checksum::ListCheck result =
      checksum::CheckList(file, platform::FromUtf8(args.root), &printer, options);
  if (!result.read_error.ok()) {
    PrintError(texts::ErrorLine(list, result.read_error));
    return 2;
  }
  if (result.checksum_lines() == 0) {
    PrintError(texts::NoEntriesLine(list));
    return 1;
  }
  PrintCheckSummary(args, result);
  return result.ok(args.strict) ? 0 : 1;
}

}  // namespace

int RunCrc(const CrcArgs& args) { return args.check ? RunCheck(args) : PrintCrcs(args); }

namespace {

// --quiet, --status and --warn: as in sha256sum, the last of them given decides.
CheckOutput LastOutputOption(const CLI::App& command) {
  CheckOutput output = CheckOutput::kEveryLine;
  for (const CLI::Option* option : command.parse_order()) {
    const std::string name = option->get_name();
    if (name == "--quiet") output = CheckOutput::kQuiet;
    if (name == "--status") output = CheckOutput::kStatus;
    if (name == "--warn") output = CheckOutput::kWarn;
  }
  return output;
}

// The options of --check that sha256sum -c has, with its meanings.
void AddCheckOptions(CLI::App* command, CLI::Option* check, CrcArgs* args) {
  for (const auto& [name, description] :
       {std::pair{"--quiet", "With --check: no line for a file that matched"},
        std::pair{"--status",
                  "With --check: print nothing (but why a file could not be read); "
                  "the exit status tells"},
        std::pair{"-w,--warn", "With --check: name each line that is no checksum line"}}) {
    command->add_flag(name, description)->needs(check);
  }
  command->add_flag("--strict", args->strict, "With --check: a line that is no checksum line fails")
      ->needs(check);
  command
      ->add_flag("--ignore-missing", args->ignore_missing,
                 "With --check: pass over listed files that do not exist")
      ->needs(check);
}

}  // namespace

void AddCrcCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "crc", "CRC-32 of each file ('-': standard input), or --check files against a list");
  auto args = std::make_shared<CrcArgs>();
  CLI::Option* files =
      command->add_option("FILE", args->files, "Files to checksum")->check(NonEmpty());
  CLI::Option* check = command->add_option(
      "-c,--check", args->list,
      "Check the files named by LIST's 'crc  name' or SFV 'name CRC' lines ('-': stdin)");
  check->option_text("LIST")->check(NonEmpty())->excludes(files);
  command->add_flag("--sfv", args->sfv, "Print the files as an SFV list: 'name CRC' lines")
      ->excludes(check);
  command->add_option("--root", args->root, "With --check: names are below DIR")
      ->option_text("DIR")
      ->check(NonEmpty())
      ->needs(check);
  AddCheckOptions(command, check, args.get());
  AddJobsOption(command, &args->jobs);
  command->callback([args, check, command, exit_status] {
    args->check = check->count() > 0;
    args->output = LastOutputOption(*command);
    if (!args->check && args->files.empty()) throw CLI::RequiredError("FILE or --check");
    *exit_status = RunCrc(*args);
  });
}
