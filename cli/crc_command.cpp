// crc FILE... and crc --check LIST [--root DIR]: the CRC-32 of each file, and files checked
// against such lines, as the classic checksum tools print and check them.
#include "checksum/crc_list.h"
#include "checksum/file_crc.h"
#include "checksum/list_check.h"
#include "checksum/parallel_crc.h"
#include "cli/commands.h"
#include "cli/standard_output.h"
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
int PrintCrcs(const std::vector<std::string>& names, unsigned jobs) {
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

int RunCrc(const CrcArgs& args) {
  return args.check ? RunCheck(args.list, args.root) : PrintCrcs(args.files, args.jobs);
}
