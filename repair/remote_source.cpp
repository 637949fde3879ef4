// A folder mirror and a zip archive on a server as sources of good copies.
#include "repair/remote_source.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "catalogue/catalogue_io.h"
#include "platform/path_text.h"
#include "repair/pack_manifest.h"
#include "repair/remote_url.h"

namespace repair {
namespace {

constexpr int kPartialContent = 206;

platform::Error AtUrl(platform::ErrorCode code, const std::string& url) {
  return platform::Error(code, platform::FromUtf8(url));
}

// The download's progress told to the repair's observer.
DownloadSettings Told(const DownloadSettings& settings, RepairObserver* observer) {
  DownloadSettings told = settings;
  if (observer != nullptr)
    told.on_bytes = [observer](std::uint64_t bytes) { observer->OnBytes(bytes); };
  return told;
}

// What arrived, opened for reading; nullptr with *error when the download failed.
std::unique_ptr<archive::ByteSource> Arrived(const DownloadResult& result,
                                             const platform::Folder& folder,
                                             const platform::NativePath& temp_name,
                                             std::uint64_t* fetched, std::uint64_t* kept,
                                             platform::Error* error) {
  *fetched = result.fetched;
  *kept = result.kept;
  if (!result.error.ok()) {
    *error = result.error;
    return nullptr;
  }
  platform::File file = platform::OpenChildForReading(folder, temp_name, error);
  if (!file) return nullptr;
  return std::make_unique<archive::OwnedFileBytes>(std::move(file));
}

}  // namespace

platform::Error FetchRange(const std::string& url, std::uint64_t first, std::uint64_t count,
                           const DownloadSettings& settings, std::string* bytes) {
  platform::Error error;
  for (unsigned attempt = 1;; ++attempt) {
    bytes->clear();
    RemoteRequest request;
    request.url = url;
    request.first_byte = first;
    request.byte_count = count;
    request.most_body_bytes = count;
    request.ca_file = settings.ca_file;
    request.stall_timeout_seconds = settings.stall_timeout_seconds;
    RemoteResponse response;
    bool wrong_range = false;
    error = settings.transport(request, &response, [&](const char* piece, std::size_t size) {
      const bool whole = response.status != kPartialContent;
      if (bytes->empty() && (whole ? first != 0 : response.first_byte != first)) {
        wrong_range = true;
        return false;
      }
      if (size > count - bytes->size()) return false;
      bytes->append(piece, size);
      return true;
    });
    if (wrong_range) return AtUrl(kRangeNotHonoured, url);
    if (error.ok() && response.status >= 300) {
      error = AtUrl(response.status == 404 || response.status == 410 ? ENOENT
                    : response.status >= 500                         ? kServerFailing
                                                                     : kServerRefused,
                    url);
    }
    if (error.ok() && bytes->size() < count) error = AtUrl(kBodyCutShort, url);
    if (error.ok() || !IsTransient(error) || attempt >= settings.attempts) return error;
    WaitBeforeAttempt(settings, attempt);
  }
}

// ---- the folder mirror ----------------------------------------------------------------------

std::unique_ptr<archive::ByteSource> RemoteFolderSource::OpenCandidate(
    const std::u16string& /*key*/, platform::Error* error) const {
  *error = platform::Error(ENOSYS);  // downloaded, never read where it lies
  return nullptr;
}

platform::NativePath RemoteFolderSource::Where(const std::u16string& key) const {
  const std::optional<std::string> url = KeyUrl(m_base, key);
  return url ? platform::FromUtf8(*url) : platform::NativePath();
}

const RemoteFolderSource::Asked& RemoteFolderSource::SizeOf(const std::u16string& key) const {
  const auto known = m_sizes.find(key);
  if (known != m_sizes.end()) return known->second;
  Asked asked;
  const std::optional<std::string> url = KeyUrl(m_base, key);
  asked.error = url ? AskSize(*url, m_settings, &asked.size) : platform::Error(EINVAL);
  if (asked.error.ok() && asked.size > kLongestDownload) asked.error = AtUrl(kBadSizeClaim, *url);
  return m_sizes.emplace(key, std::move(asked)).first->second;
}

std::uint64_t RemoteFolderSource::CandidateSize(const std::u16string& key) const {
  const Asked& asked = SizeOf(key);
  return asked.error.ok() ? asked.size : 0;
}

platform::Error RemoteFolderSource::DownloadSize(const std::u16string& key,
                                                 std::uint64_t* bytes) const {
  const Asked& asked = SizeOf(key);
  *bytes = asked.size;
  return asked.error;
}

std::unique_ptr<archive::ByteSource> RemoteFolderSource::Download(
    const std::u16string& key, const platform::Folder& folder,
    const platform::NativePath& temp_name, RepairObserver* observer, std::uint64_t* fetched,
    std::uint64_t* kept, platform::Error* error) const {
  *fetched = 0;
  *kept = 0;
  const std::optional<std::string> url = KeyUrl(m_base, key);
  if (!url) {
    *error = platform::Error(EINVAL);
    return nullptr;
  }
  DownloadWanted wanted;
  wanted.url = *url;
  // The server's word, however told: a longer body is refused, a shorter one fails.
  if (const auto known = m_sizes.find(key); known != m_sizes.end()) {
    if (!known->second.error.ok()) {
      *error = known->second.error;
      return nullptr;
    }
    wanted.size = known->second.size;
  }
  const DownloadResult result =
      repair::Download(folder, temp_name, wanted, Told(m_settings, observer));
  return Arrived(result, folder, temp_name, fetched, kept, error);
}

}  // namespace repair
