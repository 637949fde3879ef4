// crc FILE...: the CRC-32 of each file, like the classic checksum tools print it.
#include <cstdio>

#include "checksum/file_crc.h"
#include "checksum/parallel_crc.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "platform/path_text.h"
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
      std::printf("%s  %s\n", texts::Hex(result.crc).c_str(), names[i].c_str());
      return true;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", texts::FileCrcFailureLine(names[i], result).c_str());
    status = 2;
    return true;
  };
  checksum::ChecksumFiles(files, jobs, callbacks);
  return status;
}

}  // namespace

void AddCrcCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("crc", "Print the CRC-32 of each file ('-': standard input)");
  auto files = std::make_shared<std::vector<std::string>>();
  auto jobs = std::make_shared<unsigned>();
  command->add_option("FILE", *files, "Files to checksum")->required()->check(NonEmpty());
  AddJobsOption(command, jobs.get());
  command->callback([files, jobs, exit_status] { *exit_status = RunCrc(*files, *jobs); });
}
