// Reading a bundle's manifest.json, verification.json and check.json through bounded visitors
// that keep only the fields a desk is shown; the zip's entries are found and inflated by the
// diagnosis's zip reading, as its logs are.
#include "bundle/bundle_reading.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "archive/zip_archive.h"

namespace bundle {
namespace {

constexpr std::string_view kManifest = "manifest.json";
constexpr std::string_view kVerification = "verification.json";
constexpr std::string_view kCheck = "check.json";
constexpr std::array<std::string_view, 5> kDocuments = {
    kManifest, kVerification, "identification.json", kCheck, "analysis.json"};

std::string Kept(std::string text) {
  if (text.size() > kLongestBundleText) text.resize(kLongestBundleText);
  return text;
}

bool IsTopKey(const JsonPath& path, std::string_view key) {
  return path.size() == 1 && path[0] == key;
}

// manifest.json: an object with tool_version and time (texts), redactions (an object) and files
// (an array), as WriteBundle writes it.
class ManifestVisitor : public JsonVisitor {
 public:
  void OnScalar(const JsonPath& path, const JsonScalar& value) override {
    if (value.type != JsonScalar::Type::kString) return;
    if (IsTopKey(path, "tool_version")) m_toolVersion = Kept(value.text);
    if (IsTopKey(path, "time")) m_time = Kept(value.text);
  }
  void OnOpen(const JsonPath& path, bool is_object) override {
    if (path.empty()) m_topIsObject = is_object;
    if (IsTopKey(path, "files")) m_files = !is_object;
    if (IsTopKey(path, "redactions")) m_redactions = is_object;
  }
  void OnClose(const JsonPath& /*path*/, bool /*is_object*/) override {}

  bool IsManifest() const {
    return m_topIsObject && m_toolVersion && m_time && m_files && m_redactions;
  }
  void Into(BundleReading* reading) const {
    reading->tool_version = m_toolVersion.value_or("");
    reading->time = m_time.value_or("");
  }

 private:
  bool m_topIsObject = false;
  std::optional<std::string> m_toolVersion;
  std::optional<std::string> m_time;
  bool m_files = false;
  bool m_redactions = false;
};

// verification.json: the release, files, ok and error, and the length of each list of problems.
class VerificationVisitor : public JsonVisitor {
 public:
  void OnScalar(const JsonPath& path, const JsonScalar& value) override {
    if (path.size() == 2 && path[1] == "[]") return Count(path[0]);
    if (path.size() != 1) return;
    const bool text = value.type == JsonScalar::Type::kString;
    if (path[0] == "release") {
      m_release = text ? std::optional<std::string>(Kept(value.text)) : std::nullopt;
      m_shaped[0] = text || value.type == JsonScalar::Type::kNull;
    } else if (path[0] == "files" && value.is_count) {
      m_result.files = value.count;
      m_shaped[1] = true;
    } else if (path[0] == "ok" && value.type == JsonScalar::Type::kBool) {
      m_result.ok = value.flag;
      m_shaped[2] = true;
    } else if (path[0] == "error") {
      m_result.error = text ? std::optional<std::string>(Kept(value.text)) : std::nullopt;
    }
  }
  void OnOpen(const JsonPath& path, bool is_object) override {
    if (path.empty()) m_topIsObject = is_object;
    if (path.size() == 2 && path[1] == "[]") Count(path[0]);
  }
  void OnClose(const JsonPath& /*path*/, bool /*is_object*/) override {}

  std::optional<BundleVerification> Result() const {
    const bool shaped = std::all_of(m_shaped.begin(), m_shaped.end(), [](bool b) { return b; });
    if (!m_topIsObject || !shaped) return std::nullopt;
    BundleVerification result = m_result;
    result.release = m_release;
    return result;
  }

 private:
  void Count(const std::string& list) {
    if (list == "missing") ++m_result.missing;
    if (list == "differing") ++m_result.differing;
    if (list == "unreadable") ++m_result.unreadable;
    if (list == "unlisted") ++m_result.unlisted;
  }

  bool m_topIsObject = false;
  std::array<bool, 3> m_shaped{};  // release, files, ok seen with their types
  std::optional<std::string> m_release;
  BundleVerification m_result;
};

// check.json: each record of "checks" by its id and verdict.
class CheckVisitor : public JsonVisitor {
 public:
  void OnScalar(const JsonPath& path, const JsonScalar& value) override {
    const bool in_record = path.size() == 3 && path[0] == "checks" && path[1] == "[]";
    if (!in_record || value.type != JsonScalar::Type::kString) return;
    if (path[2] == "id") m_record.id = Kept(value.text);
    if (path[2] == "verdict") m_record.verdict = Kept(value.text);
  }
  void OnOpen(const JsonPath& path, bool is_object) override {
    if (path.empty()) m_topIsObject = is_object;
    if (IsTopKey(path, "checks")) m_checksSeen = !is_object;
    if (path.size() == 2 && path[0] == "checks" && path[1] == "[]") m_record = BundleCheck{};
  }
  void OnClose(const JsonPath& path, bool is_object) override {
    if (!(is_object && path.size() == 2 && path[0] == "checks" && path[1] == "[]")) return;
    ++m_checks;
    if (m_record.verdict != "ok" && m_notOk.size() < kMostChecksKept) m_notOk.push_back(m_record);
  }

  bool shaped() const { return m_topIsObject && m_checksSeen; }
  void Into(BundleReading* reading) {
    reading->has_checks = true;
    reading->checks = m_checks;
    reading->checks_not_ok = std::move(m_notOk);
  }

 private:
  bool m_topIsObject = false;
  bool m_checksSeen = false;
  BundleCheck m_record;
  std::uint64_t m_checks = 0;
  std::vector<BundleCheck> m_notOk;
};

BundleDamage DamageOf(JsonReadStatus status) {
  switch (status) {
    case JsonReadStatus::kRead:
      return BundleDamage::kNone;
    case JsonReadStatus::kUnreadable:
      return BundleDamage::kUnreadable;
    case JsonReadStatus::kNotJson:
      return BundleDamage::kNotJson;
    case JsonReadStatus::kTooLarge:
      return BundleDamage::kTooLarge;
    case JsonReadStatus::kTooDeep:
      return BundleDamage::kTooDeep;
    case JsonReadStatus::kTooLongToken:
      break;
  }
  return BundleDamage::kTooLongToken;
}

// Reads one entry into visitor; kNone when it was read whole as JSON.
BundleDamage ReadDocument(const platform::NativePath& path, const archive::ZipEntry& entry,
                          JsonVisitor* visitor, platform::Error* error) {
  if (entry.overlaps) return BundleDamage::kOverlapping;
  std::unique_ptr<archive::ByteSource> bytes = archive::OpenZipEntry(path, entry.offset, error);
  if (!bytes) return BundleDamage::kUnreadable;
  const JsonReading reading = ReadBoundedJson(bytes.get(), kBundleDocumentLimits, visitor);
  *error = reading.error;
  return DamageOf(reading.status);
}

const archive::ZipEntry* Find(const std::vector<archive::ZipEntry>& entries,
                              std::string_view name) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [name](const archive::ZipEntry& e) { return e.name == name; });
  return found == entries.end() ? nullptr : &*found;
}

void MarkDamaged(BundleDamage damage, std::string_view document, BundleReading* reading) {
  reading->state = BundleState::kDamaged;
  reading->damage = damage;
  reading->damaged_document = std::string(document);
}

// The reports beside a manifest that was read: each one there read, the first damage kept.
void ReadReports(const platform::NativePath& path, const std::vector<archive::ZipEntry>& entries,
                 BundleReading* reading) {
  if (const archive::ZipEntry* entry = Find(entries, kVerification)) {
    VerificationVisitor visitor;
    BundleDamage damage = ReadDocument(path, *entry, &visitor, &reading->error);
    reading->verification = visitor.Result();
    if (damage == BundleDamage::kNone && !reading->verification) damage = BundleDamage::kNotJson;
    if (damage != BundleDamage::kNone) {
      reading->verification.reset();
      return MarkDamaged(damage, kVerification, reading);
    }
  }
  if (const archive::ZipEntry* entry = Find(entries, kCheck)) {
    CheckVisitor visitor;
    BundleDamage damage = ReadDocument(path, *entry, &visitor, &reading->error);
    if (damage == BundleDamage::kNone && !visitor.shaped()) damage = BundleDamage::kNotJson;
    if (damage != BundleDamage::kNone) return MarkDamaged(damage, kCheck, reading);
    visitor.Into(reading);
  }
}

}  // namespace

std::uint64_t BundleVerification::whole() const {
  const std::uint64_t problems = missing + differing + unreadable;
  return files > problems ? files - problems : 0;
}

bool IsBundleDocument(std::string_view entry_name) {
  return std::find(kDocuments.begin(), kDocuments.end(), entry_name) != kDocuments.end();
}

BundleReading ReadBundle(const platform::NativePath& path) {
  BundleReading reading;
  std::vector<archive::ZipEntry> entries;
  platform::Error error;
  const auto keep = [](const std::string& name) { return IsBundleDocument(name); };
  if (!archive::ListZipEntries(path, keep, &entries, &error)) return reading;
  const archive::ZipEntry* manifest = Find(entries, kManifest);
  if (manifest == nullptr) return reading;
  ManifestVisitor visitor;
  const BundleDamage damage = ReadDocument(path, *manifest, &visitor, &reading.error);
  if (damage == BundleDamage::kNone && !visitor.IsManifest()) return BundleReading{};
  // A manifest that cannot be read is the bundle's only when its reports are beside it: a zip of
  // logs may hold some other program's manifest.json.
  if (damage != BundleDamage::kNone) {
    if (Find(entries, kVerification) == nullptr && Find(entries, kCheck) == nullptr) {
      return BundleReading{};
    }
    MarkDamaged(damage, kManifest, &reading);
    return reading;
  }
  reading.state = BundleState::kRead;
  visitor.Into(&reading);
  ReadReports(path, entries, &reading);
  return reading;
}

}  // namespace bundle
