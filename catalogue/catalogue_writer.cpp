// Catalogue writer: records in key order into a temporary file, renamed over the target at the end.
#include <cerrno>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"

namespace catalogue {
namespace {

void AppendU32(std::string* out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(value >> shift));
}

void AppendRecord(std::string* out, const std::u16string& path, std::uint32_t crc) {
  AppendU32(out, static_cast<std::uint32_t>(path.size()));
  for (char16_t unit : path) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
  }
  AppendU32(out, crc);
}

// Bytes gathered before each write: few system calls, bounded memory for any catalogue size.
constexpr std::size_t kWriteBatch = std::size_t{64} * 1024;

platform::ErrorCode WriteRecords(const Catalogue& entries, platform::File* file) {
  std::string batch;
  batch.reserve(kWriteBatch * 2);
  for (const auto& [path, crc] : entries) {
    AppendRecord(&batch, path, crc);
    if (batch.size() >= kWriteBatch) {
      if (platform::ErrorCode error = file->Write(batch.data(), batch.size())) {
        return error;
      }
      batch.clear();
    }
  }
  if (batch.empty()) return 0;
  return file->Write(batch.data(), batch.size());
}

}  // namespace

std::string SerializeCatalogue(const Catalogue& entries) {
  std::string out;
  for (const auto& [path, crc] : entries) AppendRecord(&out, path, crc);
  return out;
}

namespace {

// Writes and closes path; a failure leaves a half-written path behind for the caller to remove.
WriteResult WriteWhole(const Catalogue& entries, const platform::NativePath& path) {
  WriteResult result;
  platform::File file = platform::CreateForWriting(path, &result.error);
  if (!file) {
    result.status = WriteStatus::kCannotCreate;
    return result;
  }
  result.error = WriteRecords(entries, &file);
  const platform::ErrorCode close_error = file.CommitAndClose();
  if (result.error == 0) result.error = close_error;
  if (result.error != 0) result.status = WriteStatus::kWriteFailed;
  return result;
}

}  // namespace

WriteResult WriteCatalogueFile(const Catalogue& entries, const platform::NativePath& target) {
  // A device or pipe (/dev/stdout, a named pipe) is written in place: renaming a file over it
  // would replace the device node itself.
  if (platform::KindOf(target) == platform::PathKind::kOther) return WriteWhole(entries, target);
  const platform::NativePath temporary = target + TAVRIN_NATIVE(".tmp");
  WriteResult result = WriteWhole(entries, temporary);
  if (result.status != WriteStatus::kOk) {
    if (result.status == WriteStatus::kWriteFailed) platform::RemoveFile(temporary);
    return result;
  }
  result.error = platform::RenameOver(temporary, target);
  if (result.error != 0) {
    platform::RemoveFile(temporary);
    result.status = WriteStatus::kReplaceFailed;
  }
  return result;
}

}  // namespace catalogue
