// The triage's rows and groups, laid out as text and as JSON objects; the words come from
// resources/triage_texts.h.
#include "cli/analyse_triage.h"

#include <algorithm>
#include <utility>

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/passed_over_texts.h"
#include "resources/texts.h"
#include "resources/triage_texts.h"

namespace {

TriageInstallation FromBundle(const bundle::BundleVerification& v) {
  return {v.release, v.files, v.whole(), v.broken(), v.missing, v.ok};
}

TriageInstallation FromVerification(const verify::Verification& verification) {
  TriageInstallation installation;
  if (verification.release) {
    installation.release = verify::ReleaseUtf8(*verification.release);
  }
  installation.files = verification.report.files;
  for (const verify::Problem& problem : verification.report.problems) {
    if (problem.kind == verify::ProblemKind::kMissing) ++installation.missing;
    if (problem.kind == verify::ProblemKind::kDiffering ||
        problem.kind == verify::ProblemKind::kUnreadable) {
      ++installation.broken;
    }
  }
  const std::uint64_t problems = installation.missing + installation.broken;
  installation.whole = installation.files > problems ? installation.files - problems : 0;
  installation.ok = verification.ok();
  return installation;
}

// A bundle's previous log says less of the crash mailed than its newest: it fills only what the
// newer ones left empty.
bool IsPreviousLog(const diagnose::LogSource& source) {
  return source.entry.find("-prev") != std::string::npos;
}

template <typename T>
void Keep(std::optional<T>* field, const std::optional<T>& value, bool replace) {
  if (value && (!*field || replace)) *field = value;
}

std::string Field(const std::optional<std::string>& text) {
  return text ? texts::Printable(*text) : texts::kTriageNone;
}

std::string InstallationText(const std::optional<TriageInstallation>& installation) {
  if (!installation) return texts::kTriageNone;
  return texts::TriageVerificationText(installation->release, installation->files,
                                       installation->whole, installation->broken,
                                       installation->missing);
}

std::string RowText(const TriageRow& row) {
  std::string line = texts::Printable(row.user_name) + texts::kTriageSeparator;
  if (row.passed_over) {
    return line + texts::Fill(texts::kTriagePassedOver,
                              {{"reason", texts::PassedOverReason(*row.passed_over)}});
  }
  const std::string unread =
      row.error ? texts::Fill(texts::kTriageUnreadable, {{"reason", *row.error}}) : "";
  // A log that could not be read says nothing more; a bundle without a log still has its state.
  if (row.error && row.logs == 0 && !row.installation) return line + unread;
  line += InstallationText(row.installation) + texts::kTriageSeparator;
  if (row.crash) {
    line += texts::CrashSignatureText(*row.crash);
  } else {
    line += row.logs == 0 ? unread : texts::kTriageNoCrash;
  }
  line += texts::kTriageSeparator;
  line += row.finding != nullptr ? row.finding->id : texts::kTriageNone;
  return line + texts::kTriageSeparator + Field(row.gpu);
}

Json InstallationJson(const std::optional<TriageInstallation>& installation) {
  if (!installation) return nullptr;
  return {{"release", installation->release ? Json(*installation->release) : Json(nullptr)},
          {"files", installation->files},
          {"whole", installation->whole},
          {"broken", installation->broken},
          {"missing", installation->missing},
          {"ok", installation->ok}};
}

Json SignatureJson(const diagnose::CrashSignature& signature) {
  return {{"signature", texts::CrashSignatureJsonText(signature)},
          {"kind", signature.kind == diagnose::CrashKind::kNative ? "native" : "managed"},
          {"cause", signature.cause.empty() ? Json(nullptr) : Json(signature.cause)},
          {"module", signature.module.empty() ? Json(nullptr) : Json(signature.module)},
          {"frames", signature.frames}};
}

Json RowJson(const TriageRow& row) {
  Json crash = nullptr;
  if (row.crash) {
    crash = SignatureJson(*row.crash);
    crash["log"] = row.crash_log;
    crash["line"] = row.crash->line;
  }
  Json passed_over = nullptr;
  if (row.passed_over) {
    passed_over = {{"path", diagnose::DisplayName(*row.passed_over)},
                   {"reason", texts::PassOverId(row.passed_over->reason)},
                   {"error", texts::PassedOverReason(*row.passed_over)}};
  }
  return {{"input",
           {{"name", row.name},
            {"kind", row.kind},
            {"logs", row.logs},
            {"installation", InstallationJson(row.installation)},
            {"crash", crash},
            {"finding", row.finding != nullptr ? Json(row.finding->id) : Json(nullptr)},
            {"gpu", row.gpu ? Json(*row.gpu) : Json(nullptr)},
            {"error", row.error ? Json(*row.error) : Json(nullptr)},
            {"passed_over", passed_over}}}};
}

}  // namespace

TriageRow& Triage::RowFor(const diagnose::LogSource& source, const bundle::BundleReading* bundle) {
  if (bundle != nullptr) {
    const auto [found, added] = m_bundleRows.emplace(source.path, m_rows.size());
    if (!added) return m_rows[found->second];
  }
  TriageRow row;
  row.name = bundle != nullptr ? platform::ToDisplay(source.path) : diagnose::DisplayName(source);
  row.user_name =
      bundle != nullptr ? platform::ToUserPath(source.path) : diagnose::UserName(source);
  if (bundle != nullptr) {
    row.kind = "bundle";
    if (bundle->verification) row.installation = FromBundle(*bundle->verification);
  }
  m_rows.push_back(std::move(row));
  return m_rows.back();
}

void Triage::AddLog(const diagnose::LogSource& source, const diagnose::AnalysisResult& result,
                    const bundle::BundleReading* bundle, const verify::Verification* verification) {
  TriageRow& row = RowFor(source, bundle);
  if (verification != nullptr && !row.installation) {
    row.installation = FromVerification(*verification);
  }
  const bool newer = bundle != nullptr && !IsPreviousLog(source);
  if (!result.opened || result.read_error) {
    Keep(&row.error, std::optional<std::string>(texts::Reason(result.error)), false);
  }
  if (!result.opened) return;
  ++row.logs;
  const diagnose::Analysis& analysis = result.analysis;
  if (analysis.crash_signature && (!row.crash || (newer && row.crash_from_previous))) {
    row.crash = analysis.crash_signature;
    row.crash_log = diagnose::DisplayName(source);
    row.crash_from_previous = IsPreviousLog(source);
  }
  if (!analysis.findings.empty() && (row.finding == nullptr || newer)) {
    row.finding = analysis.findings.front().rule;
  }
  Keep(&row.gpu, analysis.system.gpu, newer);
}

void Triage::AddPassedOver(const std::vector<diagnose::PassedOver>& passed_over) {
  for (const diagnose::PassedOver& file : passed_over) {
    TriageRow row;
    row.name = diagnose::DisplayName(file);
    row.user_name = diagnose::UserName(file);
    row.kind = "passed_over";
    row.passed_over = file;
    m_rows.push_back(std::move(row));
  }
}

std::vector<Triage::Group> Triage::SortedGroups() const {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> by_key;
  for (const TriageRow& row : m_rows) {
    if (!row.crash) continue;
    const auto [found, added] = by_key.emplace(row.crash->Key(), groups.size());
    if (added) groups.push_back({*row.crash, {}});
    groups[found->second].inputs.push_back(row.name);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return a.inputs.size() > b.inputs.size();
  });
  return groups;
}

std::vector<std::string> Triage::TextLines() const {
  std::vector<std::string> lines = {
      texts::Fill(texts::kTriageHeading, {{"inputs", std::to_string(m_rows.size())}})};
  for (const TriageRow& row : m_rows) lines.push_back(RowText(row));
  const std::vector<Group> groups = SortedGroups();
  lines.push_back(
      texts::Fill(texts::kTriageGroupsHeading, {{"groups", std::to_string(groups.size())}}));
  std::size_t digits = 1;
  if (!groups.empty()) digits = std::to_string(groups.front().inputs.size()).size();
  for (const Group& group : groups) {
    std::string count = std::to_string(group.inputs.size());
    count.insert(0, digits - count.size(), ' ');
    lines.push_back("  " + count + "  " + texts::CrashSignatureText(group.signature));
  }
  return lines;
}

std::vector<Json> Triage::JsonObjects() const {
  std::vector<Json> objects;
  for (const TriageRow& row : m_rows) objects.push_back(RowJson(row));
  for (const Group& group : SortedGroups()) {
    Json body = SignatureJson(group.signature);
    body["count"] = group.inputs.size();
    body["inputs"] = group.inputs;
    objects.push_back({{"crash_group", body}});
  }
  return objects;
}
