// crc FILE...: the CRC-32 of each file, like the classic checksum tools print it.
#include <cstdio>
#include <iostream>

#include "checksum/file_crc.h"
#include "cli/commands.h"
#include "platform/path_text.h"

namespace {

int RunCrc(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& name : files) {
    checksum::FileCrc result;
    if (name == "-") {
      result = checksum::CrcOfStream(stdin);
    } else {
      result = checksum::CrcOfFile(platform::FromUtf8(name));
    }
    if (result.status == checksum::FileCrcStatus::kOk) {
      std::printf("%08x  %s\n", static_cast<unsigned>(result.crc), name.c_str());
      continue;
    }
    const std::string reason = result.status == checksum::FileCrcStatus::kNoMemory
                                   ? "out of memory"
                                   : platform::ErrorText(result.error);
    std::fflush(stdout);
    std::fprintf(stderr, "tavrin-doctor-cli: %s: %s\n", name.c_str(), reason.c_str());
    status = 2;
  }
  return status;
}

}  // namespace

void AddCrcCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("crc", "Print the CRC-32 of each file ('-': standard input)");
  auto files = std::make_shared<std::vector<std::string>>();
  command->add_option("FILE", *files, "Files to checksum")->required();
  command->callback([files, exit_status] { *exit_status = RunCrc(*files); });
}
