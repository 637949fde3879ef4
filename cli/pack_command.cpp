// pack --from GOOD_GAME --for REPORT.json -o PACK [--catalogues DIR] [--json]: a repair pack of
// the files a player's report names, for repair --from PACK.
#include <optional>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "repair/pack_writer.h"
#include "resources/outcome_texts.h"
#include "resources/pack_texts.h"
#include "resources/texts.h"
#include "verify/catalogue_search.h"

namespace {

// A report is a few hundred bytes a broken file; this is far beyond any real one.
constexpr std::size_t kLongestReport = 256u << 20;

// The report's bytes, from the file or from standard input ("-").
bool ReadReport(const std::string& name, std::string* text, platform::Error* error) {
  platform::File file = name == "-" ? platform::StandardInput(error)
                                    : platform::OpenForReading(platform::FromUtf8(name), error);
  if (!file) return false;
  // In pieces, so that a small report costs a small buffer; one byte past the limit tells a
  // longer one.
  char piece[64 * 1024];
  while (text->size() <= kLongestReport) {
    const std::size_t got = file.Read(piece, sizeof piece, error);
    text->append(piece, got);
    if (got < sizeof piece) break;
  }
  return error->ok();
}

// What pack takes from a report: the release, and the files found missing, differing or
// unreadable.
struct Report {
  std::string release;  // each character one byte, as verification holds releases
  std::vector<std::u16string> keys;
};

// A release as text (UTF-8) back to its single-byte characters; nothing when one is beyond.
std::optional<std::string> ReleaseBytes(const std::string& text) {
  const std::optional<std::u16string> wide = platform::ToUtf16(platform::FromUtf8(text));
  if (!wide) return std::nullopt;
  std::string bytes;
  for (const char16_t unit : *wide) {
    if (unit > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(unit));
  }
  return bytes;
}

bool AddKey(const Json& path, Report* report) {
  if (!path.is_string()) return false;
  const std::optional<std::u16string> key =
      platform::ToUtf16(platform::FromUtf8(path.get<std::string>()));
  if (!key) return false;
  report->keys.push_back(*key);
  return true;
}

// The report of verify --json, or the final verification of repair --json; *error_reason set
// and nothing returned when it is neither or names no release.
std::optional<Report> ParseReport(const std::string& text, const char** error_reason) {
  *error_reason = texts::kReasonNotAReport;
  if (text.size() > kLongestReport) return std::nullopt;
  Json json = Json::parse(text, nullptr, false);
  if (json.is_object() && json.contains("verification") && json["verification"].is_object()) {
    json = json["verification"];
  }
  if (!json.is_object() || !json.contains("release") || !json["missing"].is_array() ||
      !json["differing"].is_array() || !json["unreadable"].is_array()) {
    return std::nullopt;
  }
  Report report;
  if (!json["release"].is_string()) {
    *error_reason = texts::kReasonReportWithoutRelease;
    return std::nullopt;
  }
  const std::optional<std::string> release = ReleaseBytes(json["release"].get<std::string>());
  if (!release) return std::nullopt;
  report.release = *release;
  for (const Json& path : json["missing"]) {
    if (!AddKey(path, &report)) return std::nullopt;
  }
  for (const char* list : {"differing", "unreadable"}) {
    for (const Json& file : json[list]) {
      if (!file.is_object() || !AddKey(file.value("path", Json()), &report)) return std::nullopt;
    }
  }
  return report;
}

int ExitStatus(repair::PackWriteStatus status) {
  switch (status) {
    case repair::PackWriteStatus::kWritten:
      return 0;
    case repair::PackWriteStatus::kNothingToPack:
    case repair::PackWriteStatus::kFilesNotGood:
      return 1;
    case repair::PackWriteStatus::kGoodGameNotFolder:
    case repair::PackWriteStatus::kNoCatalogue:
    case repair::PackWriteStatus::kNoSha256List:
    case repair::PackWriteStatus::kWriteFailed:
      break;
  }
  return 2;
}

// The run as pack --json writes it: ok, error, output, release, files (path, outcome,
// expected, actual, error, expected_sha256, actual_sha256), bytes.
Json PackJson(const repair::PackWriteResult& result, const PackArgs& args,
              const std::string& release, const std::string& error) {
  Json out = {{"ok", result.status == repair::PackWriteStatus::kWritten && error.empty()},
              {"error", error.empty() ? Json(nullptr) : Json(error)},
              {"output", args.output},
              {"release", release.empty() ? Json(nullptr) : Json(release)},
              {"files", Json::array()},
              {"bytes", result.bytes}};
  for (const repair::PackedFile& file : result.files) {
    const bool packed = file.outcome == repair::PackFileOutcome::kPacked;
    const bool read = packed || file.outcome == repair::PackFileOutcome::kDiffers ||
                      file.outcome == repair::PackFileOutcome::kDiffersSha256;
    const auto sha256 = [](const std::optional<checksum::Sha256Digest>& digest) {
      return digest ? Json(checksum::Sha256Hex(*digest)) : Json(nullptr);
    };
    out["files"].push_back(
        {{"path", platform::ToDisplay(file.key)},
         {"outcome", texts::PackFileOutcomeId(file.outcome)},
         {"expected", texts::Hex(file.expected)},
         {"actual", read ? Json(texts::Hex(file.actual)) : Json(nullptr)},
         {"error",
          packed ? Json(nullptr) : Json(texts::PackFileReason(file, release, args.good_game))},
         {"expected_sha256", sha256(file.expected_sha256)},
         {"actual_sha256", read ? sha256(file.actual_sha256) : Json(nullptr)}});
  }
  return out;
}

// The subject of the error line for a pack not written: the file or folder concerned.
std::string FailureSubject(const repair::PackWriteResult& result, const PackArgs& args) {
  switch (result.status) {
    case repair::PackWriteStatus::kGoodGameNotFolder:
      return args.good_game;
    case repair::PackWriteStatus::kNoCatalogue:
      return result.catalogue_path.empty() ? args.report
                                           : platform::ToUserPath(result.catalogue_path);
    case repair::PackWriteStatus::kNoSha256List:
      return platform::ToUserPath(result.sha256_list_path);
    default:
      return args.output;
  }
}

void PrintPackText(const repair::PackWriteResult& result, const PackArgs& args,
                   const std::string& release, double seconds) {
  for (const repair::PackedFile& file : result.files) {
    PrintLine(texts::PackLine(file, release, args.good_game));
  }
  FlushStandardOutput();
  if (result.status == repair::PackWriteStatus::kWritten) {
    PrintLine(texts::ExportSummary(args.output, result.files.size(), result.bytes, seconds, 0),
              stderr);
    return;
  }
  PrintLine(
      texts::Fill(texts::kCliError, {{"subject", texts::Printable(FailureSubject(result, args))},
                                     {"reason", texts::PackFailureReason(result, release)}}),
      stderr);
}

// A report that cannot be used: said, and 2.
int ReportFailure(const PackArgs& args, const std::string& reason) {
  if (args.json) {
    PrintLine(PackJson(repair::PackWriteResult(), args, "", reason).dump(2));
  } else {
    PrintLine(texts::Fill(texts::kCliError,
                          {{"subject", texts::Printable(args.report)}, {"reason", reason}}),
              stderr);
  }
  return 2;
}

}  // namespace

int RunPack(const PackArgs& args) {
  ProgressLine progress;  // measures the time; pack draws no progress of its own
  std::string text;
  platform::Error read_error;
  if (!ReadReport(args.report, &text, &read_error)) {
    return ReportFailure(args, texts::Reason(read_error));
  }
  const char* report_problem = nullptr;
  const std::optional<Report> report = ParseReport(text, &report_problem);
  if (!report) return ReportFailure(args, report_problem);
  repair::PackRequest request;
  request.good_game = platform::FromUtf8(args.good_game);
  request.catalogue_folder = verify::ChooseCatalogueFolder(platform::FromUtf8(args.catalogues),
                                                           verify::StandardVersionTable())
                                 .folder;
  request.release = report->release;
  request.keys = report->keys;
  request.output = platform::FromUtf8(args.output);
  const repair::PackWriteResult result = repair::WritePack(request);
  progress.Finish();
  const std::string release = platform::ToDisplay(platform::FromLatin1(report->release));
  if (args.json) {
    const std::string error = result.status == repair::PackWriteStatus::kWritten
                                  ? std::string()
                                  : texts::PackFailureReason(result, release);
    PrintLine(PackJson(result, args, release, error).dump(2));
  } else {
    PrintPackText(result, args, release, progress.Seconds());
  }
  return ExitStatus(result.status);
}
