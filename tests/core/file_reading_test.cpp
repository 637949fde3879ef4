// Reading one open file at offsets and in sequence: a read at an offset leaves the position the
// sequential reads go on from, whatever the C stream has buffered and wherever the offset lies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_tree.h"

namespace {

// Bytes that differ from one place to the next: a read from the wrong place shows.
std::string Numbered(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ",";
  bytes.resize(size);
  return bytes;
}

std::string ReadSome(platform::File* file, std::size_t size) {
  std::string bytes(size, '\0');
  platform::Error error;
  bytes.resize(file->Read(bytes.data(), size, &error));
  EXPECT_TRUE(error.ok());
  return bytes;
}

std::string ReadSomeAt(platform::File* file, std::size_t size, std::int64_t offset) {
  std::string bytes(size, '\0');
  platform::Error error;
  bytes.resize(file->ReadAt(bytes.data(), size, offset, &error));
  EXPECT_TRUE(error.ok());
  return bytes;
}

// Where the sequential reads stand when the read at an offset comes, and where that one reads.
struct Interleaving {
  const char* what;
  std::size_t read_before;
  std::int64_t offset;
};

TEST(FileReading, AReadAtAnOffsetLeavesTheSequentialPositionAlone) {
  // Far larger than a C stream's buffer, so that the sequential reads after the one at an offset
  // go back to the system for their bytes.
  constexpr std::size_t kSize = std::size_t{256} * 1024;
  constexpr std::size_t kPiece = 1000;
  constexpr std::size_t kAfter = std::size_t{64} * 1024;
  const std::vector<Interleaving> interleavings = {
      {"before any sequential read", 0, 200000},
      {"inside what the stream has buffered", 10, 20},
      {"beyond the buffer", 10, 100000},
      {"behind the position", 70000, 5},
      {"at the file's end", 4096, static_cast<std::int64_t>(kSize) - 100},
  };
  TempTree dir;
  const std::string content = Numbered(kSize);
  const TestPath path = dir.Write("data.bin", content);
  for (const Interleaving& test : interleavings) {
    SCOPED_TRACE(test.what);
    platform::Error error;
    platform::File file = platform::OpenShared(path, &error);
    ASSERT_TRUE(file) << error.code();
    EXPECT_EQ(ReadSome(&file, test.read_before), content.substr(0, test.read_before));
    EXPECT_EQ(ReadSomeAt(&file, kPiece, test.offset),
              content.substr(static_cast<std::size_t>(test.offset), kPiece));
    EXPECT_EQ(ReadSome(&file, kAfter), content.substr(test.read_before, kAfter));
  }
}

// Moved to another handle, the file still reads at offsets and goes on from its position.
TEST(FileReading, AMovedFileKeepsBothWaysOfReading) {
  TempTree dir;
  const std::string content = Numbered(std::size_t{128} * 1024);
  const TestPath path = dir.Write("data.bin", content);
  platform::Error error;
  platform::File first = platform::OpenShared(path, &error);
  ASSERT_TRUE(first) << error.code();
  EXPECT_EQ(ReadSomeAt(&first, 100, 50000), content.substr(50000, 100));
  EXPECT_EQ(ReadSome(&first, 10), content.substr(0, 10));
  platform::File moved = std::move(first);
  EXPECT_EQ(ReadSomeAt(&moved, 100, 90000), content.substr(90000, 100));
  EXPECT_EQ(ReadSome(&moved, 20000), content.substr(10, 20000));
}

}  // namespace
