// Good copies on the publisher's server: a folder mirror (each file at the folder's address
// followed by its key, every segment percent-encoded) or a zip archive read with range requests
// (its directory first, then only the entries needed). Either is a source of copies someone
// made, taken only against the release's SHA-256 list unless trusted, and each file is
// downloaded into a temporary of a stable name beside the file it repairs (remote_download.h),
// checked whole there before it replaces anything.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "repair/remote_download.h"
#include "repair/repair_source.h"

namespace repair {

class RemoteFolderSource : public RepairSource {
 public:
  // base: a folder address ending in "/" (ParseSourceUrl's kFolder).
  RemoteFolderSource(std::string base, DownloadSettings settings)
      : m_base(std::move(base)), m_settings(std::move(settings)) {}

  std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                     platform::Error* error) const override;
  // The key's address; empty for a key that must not be asked for (KeyUrl).
  platform::NativePath Where(const std::u16string& key) const override;
  bool IsPack() const override { return true; }
  // The server's size for the key, asked once (a one-byte range) and remembered.
  std::uint64_t CandidateSize(const std::u16string& key) const override;
  bool Downloads() const override { return true; }
  // The size already asked for, when it was (for a progress bar's total); otherwise the
  // transfer's own headers tell it (Content-Length, Content-Range), with no question before.
  std::unique_ptr<archive::ByteSource> Download(const std::u16string& key,
                                                const platform::Folder& folder,
                                                const platform::NativePath& temp_name,
                                                RepairObserver* observer, std::uint64_t* fetched,
                                                std::uint64_t* kept,
                                                platform::Error* error) const override;
  platform::Error DownloadSize(const std::u16string& key, std::uint64_t* bytes) const override;
  bool DownloadIsTheCopy() const override { return true; }  // each file as it lies on the server

 private:
  struct Asked {
    platform::Error error;
    std::uint64_t size = 0;
  };
  const Asked& SizeOf(const std::u16string& key) const;

  std::string m_base;
  DownloadSettings m_settings;
  mutable std::map<std::u16string, Asked> m_sizes;
};

// Bounds on what a remote archive's directory may make the repair hold: far above a real
// game's (some 100 bytes an entry), low enough to keep in memory.
inline constexpr std::uint64_t kLongestRemoteDirectory = std::uint64_t{64} << 20;

struct RemoteZipOpening {
  platform::Error error;  // why the archive could not be used (kDamagedArchive: no zip)
};

class RemoteZipSource : public RepairSource {
 public:
  // The archive at url, its directory read with range requests (its end first, bounded);
  // nullptr with *opening saying why it is none.
  static std::unique_ptr<RemoteZipSource> Open(const std::string& url, DownloadSettings settings,
                                               RemoteZipOpening* opening);
  ~RemoteZipSource() override;

  std::unique_ptr<archive::ByteSource> OpenCandidate(const std::u16string& key,
                                                     platform::Error* error) const override;
  // "https://host/x.zip:Tavrin_Data/level0".
  platform::NativePath Where(const std::u16string& key) const override;
  // Refuses the entries that could reach outside the game folder, that overlap or are named
  // twice, and those the release's catalogue (or its SHA-256 list) does not name or names with
  // another CRC-32 than the archive's directory: none of them is ever downloaded.
  SourceCheck Check(const verify::Verification& before) override;
  bool IsPack() const override { return true; }
  std::uint64_t CandidateSize(const std::u16string& key) const override;
  bool Downloads() const override { return true; }
  std::unique_ptr<archive::ByteSource> Download(const std::u16string& key,
                                                const platform::Folder& folder,
                                                const platform::NativePath& temp_name,
                                                RepairObserver* observer, std::uint64_t* fetched,
                                                std::uint64_t* kept,
                                                platform::Error* error) const override;
  platform::Error DownloadSize(const std::u16string& key, std::uint64_t* bytes) const override;

  struct Directory;  // the archive's end and directory as read

 private:
  RemoteZipSource(std::string url, DownloadSettings settings, std::shared_ptr<Directory> directory);
  void Screen(std::vector<archive::ZipEntry> entries);
  void Refuse(const archive::ZipEntry& entry, Refusal reason, std::uint32_t expected = 0);
  // The bytes of key's entry in the archive, local header included: fetched (its local header's
  // lengths) and remembered.
  platform::Error SpanOf(const archive::ZipEntry& entry, std::uint64_t* length) const;

  std::string m_url;
  DownloadSettings m_settings;
  std::shared_ptr<Directory> m_directory;
  std::map<std::u16string, archive::ZipEntry> m_entries;  // the ones that may be taken
  std::vector<RefusedEntry> m_refused;
  mutable std::map<std::uint64_t, std::uint64_t> m_spans;  // local header offset -> length
};

// The bytes [first, first + count) of the resource at url, into *bytes (a range request,
// answered 206 from first, or 200 when that is the whole resource); tried again as Download is.
platform::Error FetchRange(const std::string& url, std::uint64_t first, std::uint64_t count,
                           const DownloadSettings& settings, std::string* bytes);

}  // namespace repair
