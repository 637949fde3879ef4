// verify GAME_DIR [--catalogues DIR] [--unlisted] [--json]: every problem of an installation.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"
#include "verify/installation.h"

namespace {

struct VerifyArgs {
  std::string game_directory;
  std::string catalogues = ".";
  bool unlisted = false;
  bool json = false;
};

class ProgressObserver : public verify::VerifyObserver {
 public:
  explicit ProgressObserver(ProgressLine* progress) : m_progress(progress) {}
  void OnStart(std::uint64_t files, std::uint64_t bytes) override {
    m_progress->SetTotals(files, bytes);
  }
  void OnEntry(const platform::NativePath& full_path) override {
    m_progress->File(platform::ToDisplay(full_path));
  }
  void OnBytes(std::uint64_t bytes) override { m_progress->Bytes(bytes); }

 private:
  ProgressLine* m_progress;
};

void PrintJson(const verify::Verification& result) {
  nlohmann::json out = {{"release", nullptr},
                        {"files", result.report.files},
                        {"bytes", result.report.bytes},
                        {"ok", result.ok()},
                        {"error", nullptr},
                        {"missing", nlohmann::json::array()},
                        {"differing", nlohmann::json::array()},
                        {"unreadable", nlohmann::json::array()},
                        {"unlisted", nlohmann::json::array()}};
  if (result.release) out["release"] = platform::ToDisplay(platform::FromLatin1(*result.release));
  if (const wchar_t* error = texts::VerifyStatusText(result.status)) {
    out["error"] = texts::Utf8(error);
  }
  for (const verify::Problem& p : result.report.problems) {
    const std::string path = platform::ToDisplay(p.path);
    switch (p.kind) {
      case verify::ProblemKind::kMissing:
        out["missing"].push_back(path);
        break;
      case verify::ProblemKind::kDiffering:
        out["differing"].push_back({{"path", path},
                                    {"expected", texts::Hex(p.expected)},
                                    {"actual", texts::Hex(p.actual)}});
        break;
      case verify::ProblemKind::kUnreadable:
        out["unreadable"].push_back({{"path", path}, {"reason", texts::Reason(p.error)}});
        break;
      case verify::ProblemKind::kUnlisted:
        break;
    }
  }
  for (const verify::Problem& p : result.unlisted) {
    out["unlisted"].push_back(platform::ToDisplay(p.path));
  }
  std::printf("%s\n", out.dump(2).c_str());
}

void PrintText(const verify::Verification& result, double seconds) {
  if (const wchar_t* error = texts::VerifyStatusText(result.status)) {
    std::fprintf(stderr, "%s\n", texts::Utf8(error).c_str());
    return;
  }
  for (const verify::Problem& p : result.report.problems) {
    std::printf("%s\n", texts::ProblemLine(p).c_str());
  }
  for (const verify::Problem& p : result.unlisted) {
    std::printf("%s\n", texts::ProblemLine(p).c_str());
  }
  std::printf("%s\n", texts::VerifySummary(result, seconds).c_str());
  if (result.ok()) std::printf("%s\n", texts::Utf8(texts::kVersionCorrect).c_str());
}

int RunVerify(const VerifyArgs& args) {
  ProgressLine progress;
  verify::Verification result;
  {
    ProgressObserver observer(&progress);
    verify::VerifyOptions options;
    options.find_unlisted = args.unlisted;
    options.measure_total = progress.enabled();  // a total is only worth its look-ups on screen
    result = verify::VerifyInstallation(platform::FromUtf8(args.game_directory),
                                        platform::FromUtf8(args.catalogues),
                                        verify::StandardVersionTable(), options, &observer);
  }
  progress.Finish();
  if (args.json) {
    PrintJson(result);
  } else {
    PrintText(result, progress.Seconds());
  }
  if (result.status != verify::VerifyStatus::kChecked) return 2;
  return result.ok() ? 0 : 1;
}

}  // namespace

void AddVerifyCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("verify", "Check every file of an installation against its catalogue");
  auto args = std::make_shared<VerifyArgs>();
  command->add_option("GAME_DIR", args->game_directory, "The game directory")
      ->required()
      ->check(NonEmpty());
  command->add_option("--catalogues", args->catalogues, "Directory holding the release catalogues")
      ->capture_default_str()
      ->check(NonEmpty());
  command->add_flag("--unlisted", args->unlisted, "Also list files the catalogue does not name");
  command->add_flag("--json", args->json, "Print one JSON object");
  command->callback([=] { *exit_status = RunVerify(*args); });
}
