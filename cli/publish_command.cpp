// publish GOOD_GAME -o DIR [--catalogues DIR] [--json]: a verified good installation laid out as
// the release's folder mirror, for any static HTTPS server to serve.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/command_options.h"
#include "cli/progress.h"
#include "cli/publish_command.h"
#include "cli/standard_output.h"
#include "cli/verify_report.h"
#include "platform/path_text.h"
#include "repair/publish.h"
#include "reports/json.h"
#include "reports/verification_json.h"
#include "resources/outcome_texts.h"
#include "resources/publish_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/catalogue_search.h"

namespace {

int ExitStatus(repair::PublishStatus status) {
  switch (status) {
    case repair::PublishStatus::kPublished:
      return 0;
    case repair::PublishStatus::kGoodCopyBroken:
    case repair::PublishStatus::kChangedWhileCopying:
    case repair::PublishStatus::kUnsafeKeys:
      return 1;
    case repair::PublishStatus::kCannotCheck:
    case repair::PublishStatus::kSha256ListUnusable:
    case repair::PublishStatus::kOutputUnusable:
    case repair::PublishStatus::kOutputOverlapsGoodCopy:
    case repair::PublishStatus::kWriteFailed:
      break;
  }
  return 2;
}

Json PathOrNull(const platform::NativePath& path) {
  return path.empty() ? Json(nullptr) : Json(platform::ToDisplay(path));
}

// The run as publish --json writes it, its keys in this order: ok, status, error, output,
// release, files, bytes, catalogue, sha256_list, sha256_list_made, unsafe_keys, verification
// (verify --json's object for the good copy).
Json PublishJson(const repair::PublishResult& result, const PublishArgs& args) {
  const bool published = result.status == repair::PublishStatus::kPublished;
  const std::string release = texts::PublishedRelease(result);
  Json out = {{"ok", published},
              {"status", texts::PublishStatusId(result.status)},
              {"error", published ? Json(nullptr) : Json(texts::PublishFailureReason(result))},
              {"output", args.output},
              {"release", release.empty() ? Json(nullptr) : Json(release)},
              {"files", result.files},
              {"bytes", result.bytes},
              {"catalogue", PathOrNull(result.catalogue_path)},
              {"sha256_list", PathOrNull(result.sha256_list_path)},
              {"sha256_list_made", result.sha256_list_made},
              {"unsafe_keys", Json::array()},
              {"verification", VerificationJson(result.verification)}};
  for (const std::u16string& key : result.unsafe_keys) {
    out["unsafe_keys"].push_back(platform::ToDisplay(key));
  }
  return out;
}

void PrintPublishText(const repair::PublishResult& result, const PublishArgs& args,
                      double seconds) {
  if (result.status == repair::PublishStatus::kCannotCheck ||
      result.status == repair::PublishStatus::kSha256ListUnusable) {
    PrintVerificationText(result.verification, seconds, stderr, args.good_game);
    return;
  }
  if (result.status == repair::PublishStatus::kGoodCopyBroken) {
    PrintVerificationText(result.verification, seconds, stderr, args.good_game);
  }
  for (const std::u16string& key : result.unsafe_keys) PrintLine(texts::UnsafeKeyLine(key));
  FlushStandardOutput();
  if (result.status != repair::PublishStatus::kPublished) {
    PrintLine(
        texts::Fill(texts::kCliError,
                    {{"subject", texts::PublishFailureSubject(result, args.good_game, args.output)},
                     {"reason", texts::PublishFailureReason(result)}}),
        stderr);
    return;
  }
  if (result.sha256_list_made) {
    PrintLine(
        texts::Fill(texts::kPublishListMade,
                    {{"release", texts::PublishedRelease(result)},
                     {"list", texts::Printable(platform::ToUserPath(result.sha256_list_path))}}),
        stderr);
  }
  PrintLine(texts::PublishSummary(result, args.output, seconds), stderr);
}

}  // namespace

int RunPublish(const PublishArgs& args) {
  ProgressLine progress;
  repair::PublishRequest request;
  request.good_game = platform::FromUtf8(args.good_game);
  request.output = platform::FromUtf8(args.output);
  const verify::ReleaseCatalogues found =
      verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
  repair::PublishProgress told;
  if (!args.json) {
    told.on_file = [&progress](const platform::NativePath& copy) {
      progress.File(platform::ToUserPath(copy));
    };
    told.on_bytes = [&progress](std::uint64_t bytes) { progress.Bytes(bytes); };
  }
  const repair::PublishResult result = repair::Publish(request, found.search, found.versions, told);
  progress.Finish();
  if (args.json) {
    PrintLine(IndentedJson(PublishJson(result, args)));
  } else {
    PrintPublishText(result, args, progress.Seconds());
  }
  return ExitStatus(result.status);
}

void AddPublishCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "publish", "Lay out a verified good installation as a folder mirror for a web server");
  auto args = std::make_shared<PublishArgs>();
  command->add_option("GOOD_GAME", args->good_game, "A known-good installation, verified first")
      ->required()
      ->check(NonEmpty());
  command
      ->add_option("-o,--output", args->output,
                   "The mirror's folder: every file at its catalogue path, the catalogue and its "
                   "SHA-256 list beside them (made when missing)")
      ->option_text("DIR")
      ->required()
      ->check(NonEmpty());
  AddCataloguesOption(command, &args->catalogues);
  command->add_flag("--json", args->json, "Print one JSON object");
  command->callback([args, exit_status] { *exit_status = RunPublish(*args); });
}
