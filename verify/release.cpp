// Release identification through the marker file or the main assembly.
#include "verify/release.h"

#include <cerrno>

#include "catalogue/catalogue_io.h"
#include "catalogue/game_files.h"
#include "checksum/file_crc.h"
#include "platform/path_text.h"

namespace verify {
namespace {

// Reads the marker's first line; false when the marker cannot be opened.
bool ReadMarker(const platform::NativePath& path, std::string* release) {
  platform::Error error;
  platform::File file = platform::OpenForReading(path, &error);
  if (!file) return false;
  *release = FirstLine(file);
  return true;
}

// Creates the marker holding exactly the release's bytes, only as a new file: whatever already has
// the name (a link, a pipe, a device, a file we could not read) is left alone. A marker that could
// not be written whole is removed: an empty or cut marker would decide every later run.
// Ok or why the marker could not be created (naming it).
platform::Error WriteMarker(const platform::NativePath& path, const std::string& release) {
  const platform::WriteResult written = platform::CreateNewFile(
      path,
      [&release](platform::File& file) { return file.Write(release.data(), release.size()); });
  return written.error;
}

// The release of a game directory without a readable marker, from its main assembly; the marker
// is created for the next run where it can be.
void ReleaseFromAssembly(const platform::NativePath& marker_path,
                         const platform::NativePath& game_directory, const VersionTable& versions,
                         MarkerWriting marker_writing, ReleaseResult* result) {
  const checksum::FileCrc assembly =
      checksum::CrcOfFile(catalogue::GameFilePath(game_directory, catalogue::kMainAssemblyName));
  if (assembly.status == checksum::FileCrcStatus::kCannotOpen) {
    result->status = VerifyStatus::kWrongDirectory;
    return;
  }
  if (assembly.status != checksum::FileCrcStatus::kOk) return;  // no release: an empty string
  auto row = versions.find(static_cast<std::int32_t>(assembly.crc));
  if (row == versions.end()) {
    result->status = VerifyStatus::kUnknownAssembly;
    return;
  }
  if (marker_writing == MarkerWriting::kLeave) {
    result->release = row->second;
    result->release_known = true;
    return;
  }
  result->marker_error = WriteMarker(marker_path, row->second);
  result->marker_written = result->marker_error.ok();
  if (result->marker_written) {
    result->release_known = ReadMarker(marker_path, &result->release);
  }
  // A game folder the player may not write (installed by an administrator) cannot hold a
  // marker; the release is known all the same.
  if (!result->release_known) {
    result->release = row->second;
    result->release_known = true;
  }
}

// Reads the release's catalogue from catalogue_directory into result, or says why it cannot.
void LoadCatalogue(const platform::NativePath& catalogue_directory, ReleaseResult* result) {
  if (result->release.empty()) {
    result->problem = CatalogueProblem::kEmptyRelease;
  } else if (!IsPlainFileName(result->release)) {
    result->problem = CatalogueProblem::kNotAFileName;
  } else {
    result->catalogue_path =
        catalogue_directory + TAVRIN_NATIVE("/") + platform::FromLatin1(result->release);
    result->catalogue_read = catalogue::ReadCatalogueFile(result->catalogue_path, &result->entries);
    if (!result->catalogue_read.ok()) result->problem = CatalogueProblem::kNotRead;
  }
  if (result->problem != CatalogueProblem::kNone) {
    result->status = VerifyStatus::kNoCatalogue;
    result->entries.clear();  // the records before damage are no catalogue to check against
  }
}

}  // namespace

std::string ReleaseUtf8(const std::string& release) {
  return platform::ToDisplay(platform::FromLatin1(release));
}

VersionTable StandardVersionTable() {
  VersionTable table;
  const std::pair<std::uint32_t, const char*> rows[] = {{0x80B08FC2u, "1.0.0"},
                                                        {0x267B77D4u, "1.0.1"},
                                                        {0x7FC70EF6u, "1.0.2"},
                                                        {0x4D25F17Bu, "1.0.3"}};
  for (const auto& [crc, release] : rows) table.emplace(static_cast<std::int32_t>(crc), release);
  return table;
}

platform::NativePath MarkerPath(const platform::NativePath& game_directory) {
  return catalogue::GameFilePath(game_directory, catalogue::kMarkerName);
}

std::string FirstLineOf(std::string_view bytes) {
  std::string line(bytes.substr(0, bytes.find('\n')).substr(0, kMaxReleaseChars + 1));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxReleaseChars) line.resize(kMaxReleaseChars);
  const std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return line;
}

std::string FirstLine(platform::File& file) {
  // One character beyond the longest release tells a carriage return that ends the line apart
  // from one that is merely cut off; nothing further can change the result.
  std::string line;
  char chunk[kMaxReleaseChars + 1];
  while (line.size() <= kMaxReleaseChars) {
    platform::Error error;
    const std::size_t got = file.Read(chunk, kMaxReleaseChars + 1 - line.size(), &error);
    const std::string_view read(chunk, got);
    line.append(read.substr(0, read.find('\n')));
    if (read.find('\n') != std::string_view::npos || got == 0 || !error.ok()) break;
  }
  return FirstLineOf(line);
}

bool IsPlainFileName(const std::string& release) {
  if (release.empty() || release == "." || release == "..") return false;
  for (unsigned char c : release) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

ReleaseResult LoadRelease(const platform::NativePath& marker_path,
                          const platform::NativePath& game_directory,
                          const platform::NativePath& catalogue_directory,
                          const VersionTable& versions, MarkerWriting marker_writing) {
  ReleaseResult result;
  result.release_known = ReadMarker(marker_path, &result.release);
  if (!result.release_known) {
    ReleaseFromAssembly(marker_path, game_directory, versions, marker_writing, &result);
    if (result.status != VerifyStatus::kChecked) return result;
  }
  LoadCatalogue(catalogue_directory, &result);
  return result;
}

}  // namespace verify
