// export GAME_DIR [-o FILE]: the catalogue of an installation, the same bytes as the GUI writes.
#include <cstdio>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"
#include "catalogue/walk.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"

namespace {

// Progress on the terminal; each file or directory left out named on standard error.
class CliWalkObserver : public catalogue::WalkObserver {
 public:
  void OnFile(const platform::NativePath& full_path) override {
    progress.File(platform::ToDisplay(full_path));
  }
  void OnBytes(std::uint64_t bytes) override { progress.Bytes(bytes); }
  void OnSkipped(const platform::NativePath& full_path, catalogue::SkipReason reason,
                 platform::ErrorCode error) override {
    progress.Finish();
    std::fprintf(stderr, "%s\n",
                 texts::SkipLine(platform::ToDisplay(full_path), reason, error).c_str());
    ++skipped;
  }
  ProgressLine progress;
  std::uint64_t skipped = 0;
};

int RunExport(const std::string& game_directory, const std::string& output) {
  CliWalkObserver observer;
  catalogue::Catalogue entries;
  catalogue::WalkDirectory(platform::FromUtf8(game_directory), &entries, &observer);
  observer.progress.Finish();
  const catalogue::WriteResult written =
      catalogue::WriteCatalogueFile(entries, platform::FromUtf8(output));
  if (written.status != catalogue::WriteStatus::kOk) {
    std::fprintf(stderr, "%s\n", texts::WriteFailureLine(output, written).c_str());
    return 2;
  }
  std::printf("%s\n", texts::ExportSummary(output, entries.size(), observer.progress.bytes(),
                                           observer.progress.Seconds(), observer.skipped)
                          .c_str());
  return 0;
}

}  // namespace

void AddExportCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand("export", "Write the catalogue file of an installation");
  auto game_directory = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>(catalogue::kExportFileName);
  command->add_option("GAME_DIR", *game_directory, "The game directory")->required();
  command->add_option("-o,--output", *output, "Catalogue file to write")->capture_default_str();
  command->callback([=] { *exit_status = RunExport(*game_directory, *output); });
}
