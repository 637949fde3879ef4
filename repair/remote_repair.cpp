// Opening a source on a server by its address, or by the release's entry in the publisher's list
// of mirrors, and running the repair from it.
#include "repair/remote_repair.h"

#include <cerrno>
#include <utility>

#include "platform/path_text.h"
#include "repair/remote_source.h"

namespace repair {
namespace {

// The source at a checked address; nullptr with *error when an archive's directory cannot be read.
std::unique_ptr<RepairSource> OpenRemote(const SourceUrl& url, const DownloadSettings& settings,
                                         platform::Error* error) {
  if (url.kind == UrlKind::kFolder) return std::make_unique<RemoteFolderSource>(url.text, settings);
  RemoteZipOpening opening;
  std::unique_ptr<RemoteZipSource> zip = RemoteZipSource::Open(url.text, settings, &opening);
  *error = opening.error;
  return zip;
}

// The release's mirror, chosen once the first verification has named the release and the
// catalogue (the list lies beside it); until then, and when there is none, it holds nothing.
class ReleaseMirrorSource : public RepairSource {
 public:
  explicit ReleaseMirrorSource(DownloadSettings settings) : m_settings(std::move(settings)) {}

  SourceCheck Check(const verify::Verification& before) override {
    SourceCheck check;
    const std::string release = before.release.value_or(std::string());
    const platform::NativePath suffix = TAVRIN_NATIVE("/") + platform::FromLatin1(release);
    const platform::NativePath& path = before.catalogue_path;
    const platform::NativePath folder =
        path.size() > suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0
            ? path.substr(0, path.size() - suffix.size())
            : platform::NativePath(TAVRIN_NATIVE("."));
    m_list = ReadMirrorList(folder);
    if (m_list.status != MirrorListStatus::kOk && m_list.status != MirrorListStatus::kMissing) {
      check.unusable = SourceCheck::Unusable::kMirrorList;
      return check;
    }
    const auto mirror = m_list.mirrors.find(release);
    if (mirror == m_list.mirrors.end()) {
      check.unusable = SourceCheck::Unusable::kNoMirror;
      return check;
    }
    m_url = mirror->second;
    UrlRefusal refusal = UrlRefusal::kNone;
    const std::optional<SourceUrl> url = ParseSourceUrl(m_url, &refusal);  // checked on reading
    m_source = OpenRemote(*url, m_settings, &check.error);
    if (!m_source) {
      check.unusable = SourceCheck::Unusable::kUnreadable;
      return check;
    }
    SourceCheck inner = m_source->Check(before);
    inner.unusable = check.unusable;
    return inner;
  }

  std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                     platform::Error* error) const override {
    if (!m_source) *error = platform::Error(ENOENT);
    return m_source ? m_source->OpenCandidate(key, error) : nullptr;
  }
  platform::NativePath Where(const std::u16string& key) const override {
    return m_source ? m_source->Where(key) : platform::NativePath();
  }
  bool IsPack() const override { return true; }
  std::uint64_t CandidateSize(const std::u16string& key) const override {
    return m_source ? m_source->CandidateSize(key) : 0;
  }
  bool Downloads() const override { return true; }
  std::unique_ptr<archive::ByteSource> Download(const std::u16string& key,
                                                const platform::Folder& folder,
                                                const platform::NativePath& temp_name,
                                                RepairObserver* observer, std::uint64_t* fetched,
                                                std::uint64_t* kept,
                                                platform::Error* error) const override {
    if (!m_source) *error = platform::Error(ENOENT);
    return m_source ? m_source->Download(key, folder, temp_name, observer, fetched, kept, error)
                    : nullptr;
  }
  platform::Error DownloadSize(const std::u16string& key, std::uint64_t* bytes) const override {
    return m_source ? m_source->DownloadSize(key, bytes) : platform::Error(ENOENT);
  }
  bool DownloadIsTheCopy() const override { return m_source && m_source->DownloadIsTheCopy(); }

  const MirrorList& list() const { return m_list; }
  const std::string& url() const { return m_url; }

 private:
  DownloadSettings m_settings;
  MirrorList m_list;
  std::string m_url;
  std::unique_ptr<RepairSource> m_source;
};

// A CA file named but not there fails the whole run at once, not each file in turn.
bool CaFileUsable(const DownloadSettings& settings, RepairResult* result) {
  if (settings.ca_file.empty()) return true;
  switch (platform::KindOf(settings.ca_file)) {
    case platform::PathKind::kRegular:
      return true;
    case platform::PathKind::kDirectory:
      result->source_error = platform::Error(EISDIR, settings.ca_file);
      break;
    case platform::PathKind::kNone:
    case platform::PathKind::kOther:
      result->source_error = platform::Error(ENOENT, settings.ca_file);
      break;
  }
  result->status = RepairStatus::kSourceUnreadable;
  return false;
}

}  // namespace

RepairResult RepairFromUrl(const platform::NativePath& game_directory,
                           const verify::CatalogueSearch& catalogues,
                           const verify::VersionTable& versions, const std::string& url,
                           const DownloadSettings& settings, const RepairOptions& options) {
  RepairResult result;
  result.source_url = url;
  const std::optional<SourceUrl> checked = ParseSourceUrl(url, &result.url_refusal);
  if (!checked) {
    result.status = RepairStatus::kUrlRefused;
    return result;
  }
  if (!CaFileUsable(settings, &result)) return result;
  std::unique_ptr<RepairSource> source = OpenRemote(*checked, settings, &result.source_error);
  if (!source) {
    result.status = RepairStatus::kSourceUnreadable;
    return result;
  }
  RepairResult repaired =
      RepairInstallation(game_directory, catalogues, versions, *source, options);
  repaired.source_url = url;
  return repaired;
}

RepairResult RepairFromMirror(const platform::NativePath& game_directory,
                              const verify::CatalogueSearch& catalogues,
                              const verify::VersionTable& versions,
                              const DownloadSettings& settings, const RepairOptions& options) {
  RepairResult unusable;
  if (!CaFileUsable(settings, &unusable)) return unusable;
  ReleaseMirrorSource source(settings);
  RepairResult result = RepairInstallation(game_directory, catalogues, versions, source, options);
  result.source_url = source.url();
  result.mirror_list = source.list();
  return result;
}

}  // namespace repair
