// Publishing a verified good copy as a folder mirror: the checks first, then each file copied
// through a checked temporary, then the catalogue and its SHA-256 list.
#include "repair/publish.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "platform/path_text.h"
#include "repair/copying.h"
#include "repair/held_way.h"
#include "repair/mirror_names.h"
#include "verify/verify.h"

namespace repair {

namespace {

// A key at the mirror's top level that would take the catalogue's or the list's name.
bool TakesMirrorName(const std::u16string& key, const std::u16string& catalogue_name) {
  return SameIgnoringCase(key, u"/" + catalogue_name) ||
         SameIgnoringCase(key, u"/" + catalogue_name + u".sha256");
}

// Copies the file at source into name inside folder through a checked temporary; check judges
// what was copied (ok lets it replace the file).
platform::WriteResult CopyInto(
    const platform::Folder& folder, const platform::NativePath& name,
    const platform::NativePath& source, CopyResult* copy, const PublishProgress& progress,
    const std::function<platform::Error(const platform::NativePath&)>& check,
    const platform::WayCheck& way_holds = {}) {
  return platform::ReplaceCheckedFileIn(
      folder, name,
      [&](platform::File& out) {
        platform::Error error;
        platform::File in = platform::OpenForReading(source, &error);
        if (!in) return error;
        archive::FileBytes bytes(in);
        *copy = CopyWithCrc(
            bytes,
            [&](const char* data, std::size_t size) {
              platform::Error written = out.Write(data, size);
              if (written.ok() && progress.on_bytes) progress.on_bytes(size);
              return written;
            },
            Digests::kCrc32AndSha256);
        return !copy->read_error.ok() ? copy->read_error : copy->write_error;
      },
      check, way_holds);
}

// The checks made before anything is written; false with the status set when one fails.
bool Publishable(PublishResult* result, catalogue::Catalogue* entries) {
  const verify::Verification& verification = result->verification;
  if (verification.status == verify::VerifyStatus::kNoSha256List) {
    result->status = PublishStatus::kSha256ListUnusable;
    return false;
  }
  if (verification.status != verify::VerifyStatus::kChecked) {
    result->status = PublishStatus::kCannotCheck;
    return false;
  }
  if (!verification.ok()) {
    result->status = PublishStatus::kGoodCopyBroken;
    return false;
  }
  const catalogue::ReadResult read =
      catalogue::ReadCatalogueFile(verification.catalogue_path, entries);
  if (!read.ok()) {
    result->status = PublishStatus::kCannotCheck;
    result->verification.catalogue_read = read;
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The name a path ends in.
platform::NativePath FileNameOf(const platform::NativePath& path) {
  const std::size_t separator = path.find_last_of(
      platform::BackslashSeparatesFolders() ? TAVRIN_NATIVE("/\\") : TAVRIN_NATIVE("/"));
  return separator == platform::NativePath::npos ? path : path.substr(separator + 1);
}

// One run's copying into the mirror held open.
struct Publishing {
  const PublishRequest& request;
  const PublishProgress& progress;
  const platform::Folder& mirror;
  PublishResult* result;
  std::vector<catalogue::ListedFile> listed;  // each copy's SHA-256, for a list made here

  bool Fail(PublishStatus status, platform::Error error, const std::u16string& key = {}) {
    result->status = status;
    result->error = std::move(error);
    result->failed_key = key;
    return false;
  }

  bool CopyFile(const std::u16string& key, std::uint32_t crc) {
    HeldWay way(mirror, key);
    platform::Error made;
    if (way.problem() == WayProblem::kNone && way.missing()) made = way.MakeMissing();
    if (way.problem() != WayProblem::kNone)
      return Fail(PublishStatus::kWriteFailed, way.error(), key);
    if (!made.ok()) return Fail(PublishStatus::kWriteFailed, made, key);
    if (progress.on_file) progress.on_file(way.FilePath());
    const std::shared_ptr<const catalogue::Sha256List>& list = result->verification.sha256_list;
    const std::optional<checksum::Sha256Digest> expected =
        list ? list->Find(key) : std::optional<checksum::Sha256Digest>();
    CopyResult copy;
    bool changed = false;
    const platform::WriteResult written = CopyInto(
        way.folder(), way.file_name(), *verify::EntryPath(request.good_game, key), &copy, progress,
        [&](const platform::NativePath& temporary) {
          if (copy.crc != crc || (expected && copy.sha256 != expected)) {
            changed = true;
            return platform::Error(EIO);
          }
          return ReadsBackAs(temporary, copy.crc, copy.size, copy.sha256);
        },
        [&way] { return way.StillHolds(); });
    if (changed) {
      result->status = PublishStatus::kChangedWhileCopying;
      result->changed_key = key;
      return false;
    }
    if (written.status != platform::WriteStatus::kOk) {
      return Fail(PublishStatus::kWriteFailed, written.error, key);
    }
    ++result->files;
    result->bytes += copy.size;
    listed.push_back({key, *copy.sha256});
    return true;
  }

  // The SHA-256 list: the release's own, copied and read back whole, or one made from the copies.
  bool WriteList(const platform::NativePath& name) {
    const verify::Verification& verification = result->verification;
    platform::WriteResult written;
    if (verification.sha256_list) {
      CopyResult copy;
      written = CopyInto(mirror, name, verification.sha256_list_path, &copy, {},
                         [](const platform::NativePath& temporary) {
                           catalogue::Sha256List copied;
                           const catalogue::ListRead read =
                               catalogue::ReadSha256ListFile(temporary, &copied);
                           return read.ok() ? platform::Error() : platform::Error(EIO, temporary);
                         });
    } else {
      result->sha256_list_made = true;
      written = platform::ReplaceCheckedFileIn(
          mirror, name,
          [this](platform::File& out) { return catalogue::WriteSha256Lines(listed, out); },
          [](const platform::NativePath&) { return platform::Error(); });
    }
    result->sha256_list_path = mirror.PathOf(name);
    if (written.status != platform::WriteStatus::kOk) {
      return Fail(PublishStatus::kWriteFailed, written.error);
    }
    return true;
  }

  // The catalogue, copied and read back as the one the good copy was verified against.
  bool WriteCatalogue(const platform::NativePath& name, const catalogue::Catalogue& entries) {
    CopyResult copy;
    const platform::WriteResult written = CopyInto(
        mirror, name, result->verification.catalogue_path, &copy, {},
        [&entries](const platform::NativePath& temporary) {
          catalogue::Catalogue copied;
          const catalogue::ReadResult read = catalogue::ReadCatalogueFile(temporary, &copied);
          return read.ok() && copied == entries ? platform::Error()
                                                : platform::Error(EIO, temporary);
        });
    result->catalogue_path = mirror.PathOf(name);
    if (written.status != platform::WriteStatus::kOk) {
      return Fail(PublishStatus::kWriteFailed, written.error);
    }
    return true;
  }
};

bool IsSeparator(platform::NativeChar c) {
  return c == TAVRIN_NATIVE('/') ||
         (platform::BackslashSeparatesFolders() && c == TAVRIN_NATIVE('\\'));
}

// The full path with "/" between its names, "." and empty names left out and ".." taking the
// name before it away: two spellings of one folder compare equal (links are not resolved).
platform::NativePath Normalized(const platform::NativePath& path) {
  const platform::NativePath full = platform::FullPath(path);
  platform::NativePath joined;
  std::size_t i = 0;
  for (; i < full.size() && IsSeparator(full[i]); ++i) joined.push_back(TAVRIN_NATIVE('/'));
  std::vector<platform::NativePath> names;
  while (i < full.size()) {
    std::size_t end = i;
    while (end < full.size() && !IsSeparator(full[end])) ++end;
    const platform::NativePath name = full.substr(i, end - i);
    if (name == TAVRIN_NATIVE("..")) {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != TAVRIN_NATIVE(".")) {
      names.push_back(name);
    }
    i = end + 1;
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (n > 0) joined.push_back(TAVRIN_NATIVE('/'));
    joined += names[n];
  }
  return joined;
}

// Whether inner is outer or lies below it (both Normalized).
bool IsWithin(const platform::NativePath& inner, const platform::NativePath& outer) {
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || outer.empty() || outer.back() == TAVRIN_NATIVE('/') ||
         inner[outer.size()] == TAVRIN_NATIVE('/');
}

// The mirror's folder, made when missing (its parent must exist), held open.
platform::Folder OpenMirror(const platform::NativePath& output, platform::Error* error) {
  const platform::Error made = platform::MakeDirectory(output);
  if (!made.ok() && made.code() != EEXIST) {
    *error = made;
    return {};
  }
  return platform::OpenFolder(output, error);
}

}  // namespace

PublishResult Publish(const PublishRequest& request, const verify::CatalogueSearch& catalogues,
                      const verify::VersionTable& versions, const PublishProgress& progress) {
  PublishResult result;
  verify::VerifyOptions options;
  options.check_sha256 = true;
  options.marker_writing = verify::MarkerWriting::kLeave;  // a good copy is only read
  result.verification =
      verify::VerifyInstallation(request.good_game, catalogues, versions, options, nullptr);
  // A release without a list is verified by its catalogue alone; the list is made from the copies.
  if (result.verification.status == verify::VerifyStatus::kNoSha256List &&
      result.verification.sha256_list_read.status == catalogue::ListStatus::kMissing) {
    options.check_sha256 = false;
    result.verification =
        verify::VerifyInstallation(request.good_game, catalogues, versions, options, nullptr);
  }
  catalogue::Catalogue entries;
  if (!Publishable(&result, &entries)) return result;
  const platform::NativePath catalogue_name = FileNameOf(result.verification.catalogue_path);
  const std::u16string catalogue_text = platform::ToUtf16(catalogue_name).value_or(u"");
  for (const auto& [key, crc] : entries) {
    if (!IsPublishableKey(key) || TakesMirrorName(key, catalogue_text)) {
      result.unsafe_keys.push_back(key);
    }
  }
  if (!result.unsafe_keys.empty()) {
    result.status = PublishStatus::kUnsafeKeys;
    return result;
  }
  const platform::NativePath good = Normalized(request.good_game);
  const platform::NativePath output = Normalized(request.output);
  if (IsWithin(output, good) || IsWithin(good, output)) {
    result.status = PublishStatus::kOutputOverlapsGoodCopy;
    return result;
  }
  const platform::Folder mirror = OpenMirror(request.output, &result.error);
  if (!mirror) {
    result.status = PublishStatus::kOutputUnusable;
    return result;
  }
  Publishing publishing{request, progress, mirror, &result, {}};
  for (const auto& [key, crc] : entries) {
    if (!publishing.CopyFile(key, crc)) return result;
  }
  if (publishing.WriteList(catalogue_name + catalogue::kSha256ListSuffix)) {
    publishing.WriteCatalogue(catalogue_name, entries);
  }
  return result;
}

}  // namespace repair
