// crc FILE...: the CRC-32 of each file, like the classic checksum tools print it.
#include <cstdio>

#include "checksum/file_crc.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"

namespace {

checksum::FileCrc CrcOfName(const std::string& name) {
  if (name != "-") return checksum::CrcOfFile(platform::FromUtf8(name));
  checksum::FileCrc result;
  platform::File input = platform::StandardInput(&result.error);
  if (!input) {
    result.status = checksum::FileCrcStatus::kCannotOpen;
    return result;
  }
  return checksum::CrcOfStream(input);
}

int RunCrc(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& name : files) {
    const checksum::FileCrc result = CrcOfName(name);
    if (result.status == checksum::FileCrcStatus::kOk) {
      std::printf("%s  %s\n", texts::Hex(result.crc).c_str(), name.c_str());
      continue;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", texts::FileCrcFailureLine(name, result).c_str());
    status = 2;
  }
  return status;
}

}  // namespace

void AddCrcCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("crc", "Print the CRC-32 of each file ('-': standard input)");
  auto files = std::make_shared<std::vector<std::string>>();
  command->add_option("FILE", *files, "Files to checksum")->required()->check(NonEmpty());
  command->callback([files, exit_status] { *exit_status = RunCrc(*files); });
}
