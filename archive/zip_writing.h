// Writing a zip archive into an open file through minizip, one entry at a time, each entry's
// bytes deflated as they are written so that memory stays small whatever the entry's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace archive {

class ZipWriter {
 public:
  // An archive begun at the start of file, which the caller keeps open until Finish.
  explicit ZipWriter(platform::File& file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Begins the entry name (UTF-8, "/" between folders; so marked in the archive), deflated;
  // size_hint is the size it is expected to have, above 4 GiB needing the zip64 records.
  platform::Error BeginEntry(const std::string& name, std::uint64_t size_hint);
  platform::Error Write(const void* data, std::size_t size);
  platform::Error EndEntry();
  // Writes the archive's directory; the archive is whole once this returns ok. Every failure
  // is the first write or seek that failed, about the archive's file.
  platform::Error Finish();

  struct Output;  // where minizip's output goes: the file, and how far it was written

 private:
  platform::Error Failure(int minizip_status) const;

  std::unique_ptr<Output> m_output;
  void* m_zip = nullptr;
};

}  // namespace archive
