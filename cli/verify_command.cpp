// verify GAME_DIR [--catalogues DIR] [--unlisted] [--json]: every problem of an installation.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/progress.h"
#include "platform/path_text.h"
#include "resources/texts.h"
#include "verify/release.h"
#include "verify/verify.h"

namespace {

struct VerifyOptions {
  std::string game_directory;
  std::string catalogues = ".";
  bool unlisted = false;
  bool json = false;
};

std::string Hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

class ProgressObserver : public verify::VerifyObserver {
 public:
  explicit ProgressObserver(ProgressLine* progress) : m_progress(progress) {}
  void OnEntry(const platform::NativePath& full_path) override {
    m_progress->File(platform::ToDisplay(full_path));
  }
  void OnBytes(std::uint64_t bytes) override { m_progress->Bytes(bytes); }

 private:
  ProgressLine* m_progress;
};

struct Outcome {
  std::string release;
  bool has_release = false;
  std::string error;
  verify::VerifyReport report;
  std::vector<verify::Problem> unlisted;
  double seconds = 0;
  bool Ok() const { return error.empty() && report.problems.empty(); }
};

int Count(const Outcome& outcome, verify::ProblemKind kind) {
  int n = 0;
  for (const verify::Problem& p : outcome.report.problems) n += p.kind == kind;
  return n;
}

void PrintJson(const Outcome& outcome) {
  nlohmann::json out = {{"release", nullptr},
                        {"files", outcome.report.files},
                        {"bytes", outcome.report.bytes},
                        {"ok", outcome.Ok()},
                        {"error", nullptr},
                        {"missing", nlohmann::json::array()},
                        {"differing", nlohmann::json::array()},
                        {"unreadable", nlohmann::json::array()},
                        {"unlisted", nlohmann::json::array()}};
  if (outcome.has_release) out["release"] = outcome.release;
  if (!outcome.error.empty()) out["error"] = outcome.error;
  for (const verify::Problem& p : outcome.report.problems) {
    const std::string path = platform::ToDisplay(p.path);
    switch (p.kind) {
      case verify::ProblemKind::kMissing:
        out["missing"].push_back(path);
        break;
      case verify::ProblemKind::kDiffering:
        out["differing"].push_back(
            {{"path", path}, {"expected", Hex(p.expected)}, {"actual", Hex(p.actual)}});
        break;
      case verify::ProblemKind::kUnreadable:
        out["unreadable"].push_back({{"path", path}, {"reason", platform::ErrorText(p.error)}});
        break;
      case verify::ProblemKind::kUnlisted:
        break;
    }
  }
  for (const verify::Problem& p : outcome.unlisted)
    out["unlisted"].push_back(platform::ToDisplay(p.path));
  std::printf("%s\n", out.dump(2).c_str());
}

void PrintProblem(const verify::Problem& p) {
  const std::string path = platform::ToDisplay(p.path);
  switch (p.kind) {
    case verify::ProblemKind::kMissing:
      std::printf("%s %s\n", texts::Utf8(texts::kMissingFile).c_str(), path.c_str());
      break;
    case verify::ProblemKind::kDiffering:
      std::printf("%s %s %s %s\n", texts::Utf8(texts::kDifferingFile).c_str(), path.c_str(),
                  Hex(p.expected).c_str(), Hex(p.actual).c_str());
      break;
    case verify::ProblemKind::kUnreadable:
      std::printf("%s %s: %s\n", texts::Utf8(texts::kUnreadableFile).c_str(), path.c_str(),
                  platform::ErrorText(p.error).c_str());
      break;
    case verify::ProblemKind::kUnlisted:
      std::printf("%s %s\n", texts::Utf8(texts::kUnlistedFile).c_str(), path.c_str());
      break;
  }
}

void PrintText(const Outcome& outcome) {
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "%s\n", outcome.error.c_str());
    return;
  }
  for (const verify::Problem& p : outcome.report.problems) PrintProblem(p);
  for (const verify::Problem& p : outcome.unlisted) PrintProblem(p);
  std::printf("版本 %s：校验 %llu 个文件，%s，%.2f 秒；缺少 %d，不一致 %d，无法读取 %d",
              outcome.release.c_str(), static_cast<unsigned long long>(outcome.report.files),
              HumanBytes(outcome.report.bytes).c_str(), outcome.seconds,
              Count(outcome, verify::ProblemKind::kMissing),
              Count(outcome, verify::ProblemKind::kDiffering),
              Count(outcome, verify::ProblemKind::kUnreadable));
  if (!outcome.unlisted.empty()) std::printf("，多余 %zu", outcome.unlisted.size());
  std::printf("\n");
  if (outcome.Ok()) std::printf("%s\n", texts::Utf8(texts::kVersionCorrect).c_str());
}

Outcome Verify(const VerifyOptions& options) {
  Outcome outcome;
  const platform::NativePath game = platform::FromUtf8(options.game_directory);
  verify::ReleaseResult release =
      verify::LoadRelease(game + TAVRIN_NATIVE("/") + platform::FromUtf8(verify::kMarkerName), game,
                          platform::FromUtf8(options.catalogues), verify::StandardVersionTable());
  outcome.has_release = release.release_from_marker || release.marker_written;
  outcome.release = platform::ToDisplay(platform::FromLatin1(release.release));
  if (const wchar_t* text = verify::ReleaseMessage(release.status)) {
    outcome.error = texts::Utf8(text);
    return outcome;
  }
  if (release.entries.empty()) {
    outcome.error = texts::Utf8(texts::kEmptyCatalogue);
    return outcome;
  }
  ProgressLine progress(release.entries.size(),
                        StderrIsTerminal() ? verify::PresentBytes(game, release.entries) : 0);
  ProgressObserver observer(&progress);
  outcome.report = verify::VerifyEntries(game, release.entries, &observer);
  progress.Finish();
  outcome.seconds = progress.Seconds();
  if (options.unlisted) outcome.unlisted = verify::FindUnlisted(game, release.entries);
  return outcome;
}

int RunVerify(const VerifyOptions& options) {
  const Outcome outcome = Verify(options);
  if (options.json) {
    PrintJson(outcome);
  } else {
    PrintText(outcome);
  }
  if (!outcome.error.empty()) return 2;
  return outcome.Ok() ? 0 : 1;
}

}  // namespace

void AddVerifyCommand(CLI::App* app, int* exit_status) {
  CLI::App* command =
      app->add_subcommand("verify", "Check every file of an installation against its catalogue");
  auto options = std::make_shared<VerifyOptions>();
  command->add_option("GAME_DIR", options->game_directory, "The game directory")->required();
  command
      ->add_option("--catalogues", options->catalogues, "Directory holding the release catalogues")
      ->capture_default_str();
  command->add_flag("--unlisted", options->unlisted, "Also list files the catalogue does not name");
  command->add_flag("--json", options->json, "Print one JSON object");
  command->callback([=] { *exit_status = RunVerify(*options); });
}
