// Making a repair pack: the files checked and packed in one read each, the archive written
// beside its place and put there only when whole and good.
#include "repair/pack_writer.h"

#include <algorithm>
#include <cerrno>

#include "archive/zip_archive.h"
#include "archive/zip_writing.h"
#include "platform/path_text.h"
#include "repair/copying.h"
#include "repair/pack_manifest.h"
#include "verify/release.h"
#include "verify/verify.h"

namespace repair {
namespace {

bool IsAbsent(platform::ErrorCode error) { return error == ENOENT || error == ENOTDIR; }

void Unreadable(PackedFile* file, platform::Error error) {
  file->outcome = IsAbsent(error.code()) ? PackFileOutcome::kMissing : PackFileOutcome::kUnreadable;
  file->error = std::move(error);
}

// The files to pack, in key order, each once, with what the catalogue expects of it; the keys
// that cannot be packed already marked.
std::vector<PackedFile> PlanFiles(std::vector<std::u16string> keys,
                                  const catalogue::Catalogue& catalogue,
                                  const catalogue::Sha256List& list) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<PackedFile> files;
  for (std::u16string& key : keys) {
    PackedFile file;
    file.key = std::move(key);
    const auto listed = catalogue.find(file.key);
    if (listed == catalogue.end()) {
      file.outcome = PackFileOutcome::kNotInCatalogue;
    } else if (!EntryNameOf(file.key)) {
      file.outcome = PackFileOutcome::kNotAKey;
    } else {
      file.expected = listed->second;
      file.expected_sha256 = list.Find(file.key);
      if (!file.expected_sha256) file.outcome = PackFileOutcome::kNotInSha256List;
    }
    files.push_back(std::move(file));
  }
  return files;
}

bool AllPacked(const std::vector<PackedFile>& files) {
  return std::all_of(files.begin(), files.end(), [](const PackedFile& file) {
    return file.outcome == PackFileOutcome::kPacked;
  });
}

// Before anything is written: every file to pack is in the good installation and opens.
void CheckOpens(const platform::NativePath& good_game, std::vector<PackedFile>* files) {
  for (PackedFile& file : *files) {
    if (file.outcome != PackFileOutcome::kPacked) continue;
    const std::optional<platform::NativePath> path = verify::EntryPath(good_game, file.key);
    if (!path) {
      file.outcome = PackFileOutcome::kNotAKey;
      continue;
    }
    platform::Error error;
    if (!platform::OpenForReading(*path, &error)) Unreadable(&file, std::move(error));
  }
}

// Packs one file; ok or the archive's write error. A file that cannot be read or is not the
// catalogue's is marked, and the archive is then never used.
platform::Error PackOne(const platform::NativePath& good_game, archive::ZipWriter* zip,
                        PackedFile* file) {
  platform::Error error;
  platform::File source =
      platform::OpenForReading(*verify::EntryPath(good_game, file->key), &error);
  if (!source) {
    Unreadable(file, std::move(error));
    return {};
  }
  const std::int64_t size = source.Size();
  if (platform::Error begun =
          zip->BeginEntry(*EntryNameOf(file->key), size > 0 ? static_cast<std::uint64_t>(size) : 0);
      !begun.ok()) {
    return begun;
  }
  archive::FileBytes bytes(source);
  const CopyResult copy = CopyWithCrc(
      bytes, [zip](const char* data, std::size_t count) { return zip->Write(data, count); },
      Digests::kCrc32AndSha256);
  if (!copy.write_error.ok()) return copy.write_error;
  file->actual = copy.crc;
  file->actual_sha256 = copy.sha256;
  file->size = copy.size;
  if (!copy.read_error.ok()) {
    Unreadable(file, copy.read_error);
  } else if (copy.crc != file->expected) {
    file->outcome = PackFileOutcome::kDiffers;
  } else if (copy.sha256 != file->expected_sha256) {
    file->outcome = PackFileOutcome::kDiffersSha256;
  }
  return zip->EndEntry();
}

platform::Error WriteArchive(const PackRequest& request, const PackManifest& manifest,
                             std::vector<PackedFile>* files, platform::File& out) {
  archive::ZipWriter zip(out);
  const std::string text = ManifestText(manifest);
  if (platform::Error error = zip.BeginEntry(kManifestName, text.size()); !error.ok()) {
    return error;
  }
  if (platform::Error error = zip.Write(text.data(), text.size()); !error.ok()) return error;
  if (platform::Error error = zip.EndEntry(); !error.ok()) return error;
  for (PackedFile& file : *files) {
    if (platform::Error error = PackOne(request.good_game, &zip, &file); !error.ok()) {
      return error;
    }
  }
  // The archive is dropped; the files say why.
  if (!AllPacked(*files)) return platform::Error(ECANCELED, out.path());
  return zip.Finish();
}

// The archive written reads back as one with every entry it should have. Unreadable as a zip
// is an input/output error here: what was written did not come back as written.
platform::Error ListsEntries(const platform::NativePath& archive, std::size_t expected) {
  std::vector<archive::ZipEntry> entries;
  platform::Error error;
  const auto everything = [](const std::string&) { return true; };
  if (!archive::ListZipEntries(archive, everything, &entries, &error)) {
    return error.code() > 0 ? error : platform::Error(EIO, archive);
  }
  return entries.size() == expected ? platform::Error() : platform::Error(EIO, archive);
}

}  // namespace

PackWriteResult WritePack(const PackRequest& request) {
  PackWriteResult result;
  if (platform::KindOf(request.good_game) != platform::PathKind::kDirectory) {
    result.status = PackWriteStatus::kGoodGameNotFolder;
    return result;
  }
  catalogue::Catalogue catalogue;
  if (verify::IsPlainFileName(request.release)) {
    result.catalogue_path =
        request.catalogue_folder + TAVRIN_NATIVE("/") + platform::FromLatin1(request.release);
    result.catalogue_read = catalogue::ReadCatalogueFile(result.catalogue_path, &catalogue);
  }
  if (result.catalogue_path.empty() || !result.catalogue_read.ok() || catalogue.empty()) {
    result.status = PackWriteStatus::kNoCatalogue;
    return result;
  }
  catalogue::Sha256List list;
  result.sha256_list_path = catalogue::Sha256ListPathFor(result.catalogue_path);
  result.sha256_list_read = catalogue::ReadSha256ListFile(result.sha256_list_path, &list);
  if (!result.sha256_list_read.ok()) {
    result.status = PackWriteStatus::kNoSha256List;
    return result;
  }
  result.files = PlanFiles(request.keys, catalogue, list);
  if (result.files.empty()) {
    result.status = PackWriteStatus::kNothingToPack;
    return result;
  }
  CheckOpens(request.good_game, &result.files);
  if (!AllPacked(result.files)) {
    result.status = PackWriteStatus::kFilesNotGood;
    return result;
  }
  PackManifest manifest;
  manifest.release = request.release;
  for (const PackedFile& file : result.files) {
    manifest.files.emplace(file.key, ManifestFile{file.expected, file.expected_sha256});
  }
  const platform::WriteResult written = platform::ReplaceCheckedFile(
      request.output,
      [&](platform::File& out) { return WriteArchive(request, manifest, &result.files, out); },
      [&](const platform::NativePath& temporary) {
        return ListsEntries(temporary, result.files.size() + 1);
      });
  for (const PackedFile& file : result.files) result.bytes += file.size;
  if (!AllPacked(result.files)) {
    result.status = PackWriteStatus::kFilesNotGood;
  } else if (written.status != platform::WriteStatus::kOk) {
    result.status = PackWriteStatus::kWriteFailed;
    result.error = written.error;  // naming request.output
  }
  return result;
}

}  // namespace repair
