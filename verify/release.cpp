// Release identification through the marker file or the main assembly.
#include "verify/release.h"

#include "catalogue/catalogue_io.h"
#include "checksum/file_crc.h"
#include "platform/path_text.h"
#include "resources/texts.h"

namespace verify {
namespace {

platform::NativePath Child(const platform::NativePath& directory, const char* name) {
  return directory + TAVRIN_NATIVE("/") + platform::FromUtf8(name);
}

// Reads the marker's first line; false when the marker cannot be opened.
bool ReadMarker(const platform::NativePath& path, std::string* release) {
  platform::ErrorCode error = 0;
  std::FILE* file = platform::OpenFile(path, "rb", &error);
  if (file == nullptr) return false;
  *release = FirstLine(file);
  std::fclose(file);
  return true;
}

// Creates the marker holding exactly the release's bytes. A marker that could not be written
// whole is removed: an empty or cut marker would decide every later run.
bool WriteMarker(const platform::NativePath& path, const std::string& release) {
  platform::ErrorCode error = 0;
  std::FILE* file = platform::OpenFile(path, "wb", &error);
  if (file == nullptr) return false;
  error = platform::WriteBytes(file, release.data(), release.size());
  platform::ErrorCode close_error = platform::CommitAndClose(file);
  if (error == 0 && close_error == 0) return true;
  platform::RemoveFile(path);
  return false;
}

}  // namespace

VersionTable StandardVersionTable() {
  VersionTable table;
  const std::pair<std::uint32_t, const char*> rows[] = {{0x80B08FC2u, "1.0.0"},
                                                        {0x267B77D4u, "1.0.1"},
                                                        {0x7FC70EF6u, "1.0.2"},
                                                        {0x4D25F17Bu, "1.0.3"}};
  for (const auto& [crc, release] : rows) table.emplace(static_cast<std::int32_t>(crc), release);
  return table;
}

const wchar_t* ReleaseMessage(ReleaseStatus status) {
  switch (status) {
    case ReleaseStatus::kWrongDirectory:
      return texts::kWrongDirectory;
    case ReleaseStatus::kUnknownAssembly:
      return texts::kDataAbnormal;
    case ReleaseStatus::kNoCatalogue:
      return texts::kNeedNewerTool;
    case ReleaseStatus::kOk:
      break;
  }
  return nullptr;
}

std::string FirstLine(std::FILE* file) {
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) {
    if (line.size() > kMaxReleaseChars) continue;  // keep reading to the line end, store no more
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxReleaseChars) line.resize(kMaxReleaseChars);
  const std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return line;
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
                          const VersionTable& versions) {
  ReleaseResult result;
  result.release_from_marker = ReadMarker(marker_path, &result.release);
  if (!result.release_from_marker) {
    const checksum::FileCrc assembly =
        checksum::CrcOfFile(Child(game_directory, kMainAssemblyName));
    if (assembly.status == checksum::FileCrcStatus::kCannotOpen) {
      result.status = ReleaseStatus::kWrongDirectory;
      return result;
    }
    if (assembly.status == checksum::FileCrcStatus::kOk) {
      auto row = versions.find(static_cast<std::int32_t>(assembly.crc));
      if (row == versions.end()) {
        result.status = ReleaseStatus::kUnknownAssembly;
        return result;
      }
      const platform::NativePath marker = Child(game_directory, kMarkerName);
      result.marker_written = WriteMarker(marker, row->second);
      if (result.marker_written) ReadMarker(marker, &result.release);
    }
  }
  if (!IsPlainFileName(result.release) ||
      !catalogue::ReadCatalogueFile(
          catalogue_directory + TAVRIN_NATIVE("/") + platform::FromLatin1(result.release),
          &result.entries)) {
    result.status = ReleaseStatus::kNoCatalogue;
  }
  return result;
}

}  // namespace verify
