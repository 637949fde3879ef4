// The bundles among analyse's logs: read once each, presented beside their logs.
#include "cli/analyse_bundles.h"

#include <algorithm>
#include <optional>

#include "platform/path_text.h"
#include "resources/triage_texts.h"

namespace {

// The archive a log comes from: the zip its entry is in, or the zip in which none was found.
std::optional<platform::NativePath> ArchiveOf(const diagnose::LogSource& source) {
  if (!source.entry.empty()) return source.path;
  if (source.error.code() == diagnose::kNoLogInArchive) return source.path;
  return std::nullopt;
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json VerificationJson(const std::optional<bundle::BundleVerification>& verification) {
  if (!verification) return nullptr;
  const bundle::BundleVerification& v = *verification;
  return {{"release", OrNull(v.release)}, {"files", v.files},
          {"whole", v.whole()},           {"differing", v.differing},
          {"unreadable", v.unreadable},   {"missing", v.missing},
          {"unlisted", v.unlisted},       {"ok", v.ok},
          {"error", OrNull(v.error)}};
}

}  // namespace

const bundle::BundleReading* AnalyseBundles::Read(const platform::NativePath& archive) {
  if (!m_tried[archive]) {
    m_tried[archive] = true;
    bundle::BundleReading reading = bundle::ReadBundle(archive);
    if (reading.state != bundle::BundleState::kNotABundle) {
      m_bundles.emplace(archive, std::move(reading));
    }
  }
  const auto found = m_bundles.find(archive);
  return found == m_bundles.end() ? nullptr : &found->second;
}

bool AnalyseBundles::IsDocumentOfABundle(const platform::NativePath& archive,
                                         const std::string& entry) {
  return bundle::IsBundleDocument(entry) && Read(archive) != nullptr;
}

void AnalyseBundles::Collect(const std::vector<diagnose::LogSource>& sources,
                             std::vector<diagnose::PassedOver>* passed_over) {
  for (const diagnose::LogSource& source : sources) {
    const std::optional<platform::NativePath> archive = ArchiveOf(source);
    if (archive) Read(*archive);
  }
  if (passed_over == nullptr) return;
  const auto document_of_a_bundle = [this](const diagnose::PassedOver& file) {
    return m_bundles.count(file.path) > 0 && bundle::IsBundleDocument(file.entry);
  };
  passed_over->erase(std::remove_if(passed_over->begin(), passed_over->end(), document_of_a_bundle),
                     passed_over->end());
}

const bundle::BundleReading* AnalyseBundles::Of(const diagnose::LogSource& source) const {
  const std::optional<platform::NativePath> archive = ArchiveOf(source);
  if (!archive) return nullptr;
  const auto found = m_bundles.find(*archive);
  return found == m_bundles.end() ? nullptr : &found->second;
}

std::string AnalyseBundles::NameOf(const diagnose::LogSource& source) {
  return platform::ToDisplay(source.path);
}

bool AnalyseBundles::FirstOfItsBundle(const diagnose::LogSource& source) {
  if (Of(source) == nullptr) return false;
  bool& reported = m_reported[source.path];
  const bool first = !reported;
  reported = true;
  return first;
}

Json BundleJson(const std::string& name, const bundle::BundleReading& reading) {
  const bool damaged = reading.state == bundle::BundleState::kDamaged;
  Json checks_not_ok = Json::array();
  for (const bundle::BundleCheck& check : reading.checks_not_ok) {
    checks_not_ok.push_back({{"id", check.id}, {"verdict", check.verdict}});
  }
  return {{"path", name},
          {"state", damaged ? "damaged" : "read"},
          {"damage", OrNull(texts::BundleDamageId(reading.damage))},
          {"error", damaged ? Json(texts::BundleDamageReason(reading)) : Json(nullptr)},
          {"tool_version", reading.tool_version},
          {"time", reading.time},
          {"verification", VerificationJson(reading.verification)},
          {"checks", reading.has_checks ? Json(reading.checks) : Json(nullptr)},
          {"checks_not_ok", checks_not_ok}};
}

std::vector<std::string> BundleTextLines(const std::string& name,
                                         const bundle::BundleReading& reading) {
  std::vector<std::string> lines = {texts::BundleHeading(name, reading)};
  for (std::string line :
       {texts::BundleVerificationLine(reading), texts::BundleChecksLine(reading)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}
