// export GAME_DIR [-o FILE] [--sha256 FILE]: the catalogue of an installation, the same bytes as
// the GUI writes, and on request the SHA-256 list of the same files.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "catalogue/walk.h"
#include "checksum/file_digests.h"
#include "cli/command_options.h"
#include "cli/export_command.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/catalogue_texts.h"
#include "resources/checksum_texts.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/verify.h"

namespace {

// Progress on the terminal; each file or directory left out named on standard error.
class CliWalkObserver : public catalogue::WalkObserver {
 public:
  explicit CliWalkObserver(platform::NativePath root) : m_root(std::move(root)) {}
  void OnFile(const platform::NativePath& full_path) override {
    progress.File(platform::ToUserPath(full_path));
  }
  void OnBytes(std::uint64_t bytes) override { progress.Bytes(bytes); }
  void OnUnreadable(const checksum::FileCrc& file) override {
    Skipped(texts::SkippedFileLine(file));
  }
  void OnBadName(const platform::NativePath& full_path) override {
    Skipped(texts::SkippedNameLine(full_path));
  }
  void OnCannotList(const platform::Error& error) override {
    if (error.path() == m_root) {  // the whole export failed; said once, by the caller
      progress.Finish();
      root_error = error;
      return;
    }
    Skipped(texts::SkippedDirectoryLine(error));
  }
  ProgressLine progress;
  std::uint64_t skipped = 0;
  platform::Error root_error;

  // A file left out for a reason of the caller's.
  void Skip(const std::string& line) { Skipped(line); }

 private:
  void Skipped(const std::string& line) {
    progress.Finish();
    PrintError(line);
    ++skipped;
  }

  platform::NativePath m_root;
};

// "-" is standard output: the catalogue's bytes go there, and the summary to standard error.
catalogue::WriteResult Write(const catalogue::Catalogue& entries, const std::string& output) {
  if (output != "-") return catalogue::WriteCatalogueFile(entries, platform::FromUtf8(output));
  catalogue::WriteResult result;
  platform::Error open_error;
  platform::File out = platform::StandardOutput(&open_error);
  if (!out) {
    result.status = catalogue::WriteStatus::kCannotCreate;
    result.error = open_error;
    return result;
  }
  result.error = catalogue::WriteRecords(entries, out);
  const platform::Error close_error = out.CommitAndClose();
  if (result.error.ok()) result.error = close_error;
  if (!result.error.ok()) result.status = catalogue::WriteStatus::kWriteFailed;
  return result;
}

// Each catalogued file read again with its SHA-256; a file that cannot be read, or whose CRC-32 is
// no longer the one just catalogued (it changed in between), is named and left out.
std::vector<catalogue::ListedFile> DigestFiles(const platform::NativePath& game,
                                               const catalogue::Catalogue& entries,
                                               CliWalkObserver* observer) {
  std::vector<catalogue::ListedFile> files;
  files.reserve(entries.size());
  for (const auto& [key, crc] : entries) {
    const platform::NativePath path = verify::EntryPath(game, key).value_or(platform::NativePath());
    observer->OnFile(path);
    const checksum::FileDigests read = checksum::DigestsOfFile(
        path, [observer](std::uint64_t bytes) { observer->OnBytes(bytes); });
    if (read.status != checksum::FileCrcStatus::kOk) {
      checksum::FileCrc as_crc;
      as_crc.status = read.status;
      as_crc.error = read.error;
      observer->OnUnreadable(as_crc);
    } else if (read.crc != crc) {
      observer->Skip(texts::ChangedWhileExportedLine(path));
    } else {
      files.push_back({key, read.sha256});
    }
  }
  return files;
}

// The list to output ("-": standard output); ok or the error that stopped it.
platform::Error WriteList(const std::vector<catalogue::ListedFile>& files,
                          const std::string& output) {
  if (output != "-") {
    return catalogue::WriteSha256ListFile(files, platform::FromUtf8(output)).error;
  }
  platform::Error open_error;
  platform::File out = platform::StandardOutput(&open_error);
  if (!out) return open_error;
  const platform::Error error = catalogue::WriteSha256Lines(files, out);
  const platform::Error close_error = out.CommitAndClose();
  return !error.ok() ? error : close_error;
}

// export --sha256: 0 every file listed, 1 some left out, 2 the list could not be written.
int ExportSha256(const platform::NativePath& game, const catalogue::Catalogue& entries,
                 const std::string& output) {
  CliWalkObserver observer(game);
  const std::vector<catalogue::ListedFile> files = DigestFiles(game, entries, &observer);
  observer.progress.Finish();
  if (const platform::Error error = WriteList(files, output); !error.ok()) {
    PrintError(texts::ErrorLine(output == "-" ? texts::kStandardOutput : output, error));
    return 2;
  }
  PrintLine(texts::Sha256ExportSummary(output, files.size(), observer.progress.bytes(),
                                       observer.progress.Seconds(), observer.skipped),
            output == "-" ? stderr : stdout);
  return observer.skipped > 0 ? 1 : 0;
}

}  // namespace

// 0 every file recorded, 1 some were left out (named on standard error), 2 nothing written.
int RunExport(const ExportArgs& args) {
  const std::string& game_directory = args.game_directory;
  const std::string& output = args.output;
  const platform::NativePath game = platform::FromUtf8(game_directory);
  CliWalkObserver observer(game);
  catalogue::Catalogue entries;
  const bool listed = catalogue::WalkDirectory(game, &entries, &observer, args.jobs);
  observer.progress.Finish();
  if (!listed) {
    // A mistyped directory must not replace a good catalogue with an empty one.
    PrintError(texts::NotExportedLine(game_directory, observer.root_error, output));
    return 2;
  }
  const catalogue::WriteResult written = Write(entries, output);
  if (written.status != catalogue::WriteStatus::kOk) {
    PrintError(texts::WriteFailureLine(output, written));
    return 2;
  }
  PrintLine(texts::ExportSummary(output, entries.size(), observer.progress.bytes(),
                                 observer.progress.Seconds(), observer.skipped),
            output == "-" ? stderr : stdout);
  int status = observer.skipped > 0 ? 1 : 0;
  if (!args.sha256.empty()) status = std::max(status, ExportSha256(game, entries, args.sha256));
  return status;
}

void AddExportCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand("export", "Write the catalogue file of an installation");
  auto args = std::make_shared<ExportArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  command->add_option("-o,--output", args->output, "Catalogue file to write ('-': standard output)")
      ->capture_default_str()
      ->check(NonEmpty());
  command
      ->add_option("--sha256", args->sha256,
                   "Also write the SHA-256 list of the same files, as sha256sum writes one, "
                   "paths relative to GAME_DIR ('-': standard output)")
      ->option_text("FILE")
      ->check(NonEmpty());
  AddJobsOption(command, &args->jobs);
  command->callback([args, exit_status] {
    // Two files in one stream could not be told apart.
    if (args->output == "-" && args->sha256 == "-") {
      throw CLI::ValidationError("-o - and --sha256 -", "both would write to standard output");
    }
    *exit_status = RunExport(*args);
  });
}
