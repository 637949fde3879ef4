// analyse (GAME_DIR | --log LOG...) [--json] [--summary] [--verify] [--for-player-reply]
// [--catalogues DIR]: what a crash log says happened, each finding once, with the machine's facts
// and, on request, the installation's state and the totals over all the logs.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/analyse_bundles.h"
#include "cli/analyse_command.h"
#include "cli/analyse_summary.h"
#include "cli/analyse_triage.h"
#include "cli/command_options.h"
#include "cli/standard_output.h"
#include "cli/verify_report.h"
#include "diagnose/analysis.h"
#include "diagnose/log_sources.h"
#include "diagnose/log_summary.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "reports/log_analysis_json.h"
#include "reports/verification_json.h"
#include "resources/diagnose_texts.h"
#include "resources/outcome_texts.h"
#include "resources/passed_over_texts.h"
#include "resources/reply_texts.h"
#include "resources/texts.h"
#include "resources/triage_texts.h"
#include "verify/catalogue_search.h"
#include "verify/installation.h"

namespace {

// A verification and how long it took, for the text report's summary.
struct TimedVerification {
  verify::Verification result;
  double seconds = 0;
};

// verify --json's own object, or null without --verify.
Json VerifyJson(const std::optional<TimedVerification>& verification) {
  return verification ? VerificationJson(verification->result) : Json(nullptr);
}

// The form of the advice the options ask for: without its request for the log in a reply.
texts::AdviceForm AdviceFormOf(const AnalyseArgs& args) {
  return args.for_player_reply ? texts::AdviceForm::kReply : texts::AdviceForm::kWhole;
}

// One object per line.
void PrintJson(const Json& report) { PrintLine(CompactJson(report)); }

// A log read only in part gets no "nothing found": what was not read may hold the cause.
void PrintText(const std::string& log_name, const diagnose::Analysis& analysis, bool name_it,
               bool read_whole, texts::AdviceForm form) {
  if (name_it) {
    PrintLine(texts::Fill(texts::kAnalyseLog, {{"log", texts::Printable(log_name)}}));
  }
  PrintLine(texts::AnalyseGpuLine(analysis.system));
  PrintLine(texts::AnalyseSystemLine(analysis.system));
  for (const diagnose::FindingReport& finding : analysis.findings) {
    PrintLine(texts::AnalyseFindingLine(finding, form));
  }
  if (analysis.findings.empty() && read_whole) PrintLine(texts::Utf8(texts::FallbackAdvice(form)));
  if (analysis.crash_line) PrintLine(texts::AnalyseCrashLine(*analysis.crash_line));
}

TimedVerification VerifyGame(const AnalyseArgs& args) {
  const auto start = std::chrono::steady_clock::now();
  TimedVerification timed;
  verify::VerifyOptions options;
  options.workers = args.jobs;
  const verify::ReleaseCatalogues found =
      verify::FindReleaseCatalogues(platform::FromUtf8(args.catalogues));
  timed.result = verify::VerifyInstallation(platform::FromUtf8(args.game_dir), found.search,
                                            found.versions, options, nullptr);
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return timed;
}

// The logs to analyse: the game's own, or those the user named ("-", a pipe and a device too;
// the logs in a zip archive or below a folder); the files of folders and archives that are no
// logs go to *passed_over. A bundle's documents are known by its manifest, never looked at as
// logs.
std::vector<diagnose::LogSource> LogSources(const AnalyseArgs& args,
                                            std::vector<diagnose::PassedOver>* passed_over,
                                            AnalyseBundles* bundles) {
  std::vector<platform::NativePath> named;
  for (const std::string& log : args.logs) named.push_back(platform::FromUtf8(log));
  const auto document_of_a_bundle = [bundles](const platform::NativePath& archive,
                                              const std::string& entry) {
    return bundles->IsDocumentOfABundle(archive, entry);
  };
  return diagnose::AskedLogSources(platform::FromUtf8(args.game_dir), named,
                                   diagnose::Folders::kWalked, passed_over, document_of_a_bundle);
}

// One log's record, with its bundle's state when it comes from one.
Json RecordJson(const diagnose::LogSource& source, const diagnose::AnalysisResult& result,
                const std::optional<TimedVerification>& verification,
                const bundle::BundleReading* in_bundle, texts::AdviceForm form) {
  Json record =
      LogAnalysisJson(diagnose::DisplayName(source), result, VerifyJson(verification), form);
  if (in_bundle != nullptr)
    record["bundle"] = BundleJson(AnalyseBundles::NameOf(source), *in_bundle);
  return record;
}

// Before a bundle's first log: why it is damaged (standard error) and, in the text report, its
// verification and checks. Returns false when it is damaged.
bool ReportBundle(const AnalyseArgs& args, const diagnose::LogSource& source,
                  AnalyseBundles* bundles) {
  const bundle::BundleReading* in_bundle = bundles->Of(source);
  if (!bundles->FirstOfItsBundle(source)) return true;
  const std::string name = platform::ToUserPath(source.path);
  if (!args.json && !args.summary) {
    for (const std::string& line : BundleTextLines(name, *in_bundle)) PrintLine(line);
  }
  if (in_bundle->state != bundle::BundleState::kDamaged) return true;
  PrintError(texts::DamagedBundleLine(name, *in_bundle));
  return false;
}

// One log's report: with --json exactly one record, whatever happened to the log; in text the
// report unless only the summary is wanted. Why a log could not be read (whole or in part) goes
// to standard error. Returns false when it could not be.
bool ReportLog(const AnalyseArgs& args, const diagnose::LogSource& source, bool several_logs,
               const diagnose::AnalysisResult& result,
               const std::optional<TimedVerification>& verification, AnalyseBundles* bundles) {
  const std::string log_name = diagnose::UserName(source);  // for messages; JSON keeps it exact
  const bundle::BundleReading* in_bundle = bundles->Of(source);
  const bool bundle_whole = ReportBundle(args, source, bundles);
  if (!result.opened) {
    PrintError(texts::ErrorLine(log_name, result.error));
    if (args.json)
      PrintJson(RecordJson(source, result, verification, in_bundle, AdviceFormOf(args)));
    return false;
  }
  if (args.json) {
    PrintJson(RecordJson(source, result, verification, in_bundle, AdviceFormOf(args)));
  } else if (!args.summary) {
    PrintText(log_name, result.analysis, several_logs || in_bundle != nullptr, !result.read_error,
              AdviceFormOf(args));
  }
  // A log read only in part is reported for what was read, and fails the run.
  if (result.read_error) PrintError(texts::ErrorLine(log_name, result.error));
  return !result.read_error && bundle_whole;
}

// The files passed over: path (as DisplayName gives it), reason, error (the reason in words).
Json PassedOverJson(const std::vector<diagnose::PassedOver>& passed_over) {
  Json files = Json::array();
  for (const diagnose::PassedOver& file : passed_over) {
    files.push_back({{"path", diagnose::DisplayName(file)},
                     {"reason", texts::PassOverId(file.reason)},
                     {"error", texts::PassedOverReason(file)}});
  }
  return files;
}

// Each file passed over named on standard error (with --json --summary also in the summary's
// last key: a line of its own would be taken for a log's record by scripts that count them).
void ReportPassedOver(const std::vector<diagnose::PassedOver>& passed_over) {
  for (const diagnose::PassedOver& file : passed_over) {
    PrintError(texts::PassedOverLine(file));
  }
}

// The totals; with --triage the rows and groups too: in JSON before the totals' line (which
// stays the last), in text after the totals.
void PrintSummary(const AnalyseArgs& args, const diagnose::LogSummary& summary,
                  const std::vector<diagnose::PassedOver>& passed_over, const Triage& triage) {
  if (args.json) {
    if (args.triage) {
      for (const Json& object : triage.JsonObjects()) PrintJson(object);
    }
    PrintJson(SummaryJson(summary, PassedOverJson(passed_over)));
    return;
  }
  for (const std::string& line : SummaryTextLines(summary)) PrintLine(line);
  if (args.triage) {
    for (const std::string& line : triage.TextLines()) PrintLine(line);
  }
}

}  // namespace

int RunAnalyse(const AnalyseArgs& given) {
  AnalyseArgs args = given;
  args.summary = args.summary || args.triage;
  std::optional<TimedVerification> verification;
  if (args.verify) verification = VerifyGame(args);
  std::vector<diagnose::PassedOver> passed_over;
  AnalyseBundles bundles;
  const std::vector<diagnose::LogSource> sources = LogSources(args, &passed_over, &bundles);
  bundles.Collect(sources, &passed_over);
  Triage triage;
  int status = 0;
  diagnose::LogSummary summary;
  // Each log once, in the order given; one that cannot be read does not stop the others.
  for (const diagnose::LogSource& source : sources) {
    const diagnose::AnalysisResult result = diagnose::AnalyseSource(source);
    if (!ReportLog(args, source, sources.size() > 1, result, verification, &bundles)) status = 2;
    summary.Add(result);
    // --verify's verification is the game's own log's installation.
    triage.AddLog(source, result, bundles.Of(source),
                  verification && !source.named ? &verification->result : nullptr);
  }
  ReportPassedOver(passed_over);
  triage.AddPassedOver(passed_over);
  if (args.summary) PrintSummary(args, summary, passed_over, triage);
  if (verification && !args.json) {
    PrintVerificationText(verification->result, verification->seconds, stdout);
  }
  return status;
}

void AddAnalyseCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "analyse", "What a crash log says happened: the machine's facts and each finding once");
  auto args = std::make_shared<AnalyseArgs>();
  CLI::Option* game_dir =
      AddLogSource(command, "Where the logs are (one of)", &args->game_dir, &args->logs,
                   "A log file itself ('-': standard input; a .gz log, a .zip of logs or a "
                   "folder of logs, walked); may be given several times");
  command->add_flag("--json", args->json,
                    "One JSON object per log (JSON Lines): log, lines, bytes, system, crash, "
                    "findings, verify, error");
  command->add_flag("--summary", args->summary,
                    "Totals over all the logs at the end, in place of each log's text report; with "
                    "--json one last object {\"summary\": {...}} after the logs' records");
  command->add_flag("--triage", args->triage,
                    "The summary (implied) with one row per input (log, support bundle, file "
                    "passed over) and the crashes grouped by signature; with --json the objects "
                    "{\"input\": {...}} and {\"crash_group\": {...}} before the summary");
  command
      ->add_flag("--verify", args->verify,
                 "Also verify the installation in GAME_DIR, as verify does")
      ->needs(game_dir);
  command->add_flag("--for-player-reply", args->for_player_reply,
                    "The advice without its request to mail the log, for a reply to a player who "
                    "has mailed it (the findings' \"text\" with --json)");
  AddCataloguesOption(command, &args->catalogues);
  AddJobsOption(command, &args->jobs);
  command->callback([args, exit_status] { *exit_status = RunAnalyse(*args); });
}
