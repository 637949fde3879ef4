// Reading back a zip through archive/zip_archive.h, as the logs' reader does.
#include "support/zip_reading.h"

#include <gtest/gtest.h>

#include <memory>

#include "archive/zip_archive.h"
#include "platform/path_text.h"

ZipContents ReadZip(const std::string& path) {
  const platform::NativePath archive = platform::FromUtf8(path);
  std::vector<archive::ZipEntry> entries;
  platform::Error error;
  ZipContents contents;
  if (!archive::ListZipEntries(
          archive, [](const std::string&) { return true; }, &entries, &error)) {
    ADD_FAILURE() << path << ": not a readable zip (" << error.code() << ")";
    return contents;
  }
  for (const archive::ZipEntry& entry : entries) {
    std::unique_ptr<archive::ByteSource> source =
        archive::OpenZipEntry(archive, entry.offset, &error);
    if (!source) {
      ADD_FAILURE() << entry.name << ": cannot be opened (" << error.code() << ")";
      continue;
    }
    std::string bytes;
    char buffer[16384];
    while (const std::size_t got = source->Read(buffer, sizeof buffer, &error)) {
      bytes.append(buffer, got);
    }
    EXPECT_TRUE(error.ok()) << entry.name;
    contents.emplace_back(entry.name, bytes);
  }
  return contents;
}

std::string EntryOf(const ZipContents& contents, const std::string& name) {
  for (const auto& [entry, bytes] : contents) {
    if (entry == name) return bytes;
  }
  return {};
}
