// The error value: what it holds, and that the error a failing call makes reaches the core's
// results unchanged, naming the path the call was about.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "catalogue/catalogue_io.h"
#include "checksum/file_crc.h"
#include "platform/platform.h"
#include "support/temp_tree.h"
#include "verify/verify.h"

namespace {

using platform::Error;
using platform::NativePath;

TEST(Error, OkHoldsNothingAndAFailureItsCauseAndPath) {
  const Error ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.code(), 0);
  EXPECT_TRUE(ok.path().empty());
  EXPECT_EQ(Error(0, TAVRIN_NATIVE("a")), ok) << "without a cause there is no error";

  const Error failed(ENOENT, TAVRIN_NATIVE("dir/a"));
  const Error copy = failed;  // NOLINT(performance-unnecessary-copy-initialization): under test
  EXPECT_FALSE(copy.ok());
  EXPECT_EQ(copy.code(), ENOENT);
  EXPECT_EQ(copy.path(), NativePath(TAVRIN_NATIVE("dir/a")));
  EXPECT_EQ(copy, failed);
  EXPECT_NE(Error(ENOENT, TAVRIN_NATIVE("dir/b")), failed) << "another path";
  EXPECT_NE(Error(EACCES, TAVRIN_NATIVE("dir/a")), failed) << "another cause";
  EXPECT_EQ(Error(ENOENT).path(), NativePath()) << "an error about no path (standard input)";
}

// The error one way of opening gave for path.
Error OpenError(platform::File (*open)(const NativePath&, Error*), const NativePath& path) {
  Error error;
  EXPECT_FALSE(open(path, &error).is_open());
  return error;
}

class ErrorPathTest : public testing::Test {
 protected:
  void TearDown() override { platform::Faults() = {}; }

  // Every read fails with EIO from now on.
  static void FailReads() {
    platform::Faults().fail_read = [](platform::ErrorCode* error) {
      *error = EIO;
      return true;
    };
  }

  TempTree tree;
};

TEST_F(ErrorPathTest, EachFailureNamesThePathItWasAbout) {
  const NativePath file = tree.Write("a.txt", "abc");
  const NativePath missing = tree.Path("missing.txt");
  const NativePath no_directory = tree.Path("none");
  struct Case {
    const char* name;
    std::function<Error()> fail;
    platform::ErrorCode code;
    NativePath path;
  };
  const Case cases[] = {
      {"open", [&] { return OpenError(platform::OpenForReading, missing); }, ENOENT, missing},
      {"shared open", [&] { return OpenError(platform::OpenShared, missing); }, ENOENT, missing},
      {"open for chunks",
       [&] {
         Error error;
         std::int64_t size = 0;
         EXPECT_FALSE(platform::OpenForChunks(missing, 4096, &size, &error).is_open());
         EXPECT_EQ(size, -1) << "no size for a file not opened";
         return error;
       },
       ENOENT, missing},
      {"open for chunks of a directory",
       [&] {
         Error error;
         std::int64_t size = 0;
         EXPECT_FALSE(platform::OpenForChunks(tree.root(), 4096, &size, &error).is_open());
         return error;
       },
       EISDIR, tree.root()},
      {"named input", [&] { return OpenError(platform::OpenNamedInput, missing); }, ENOENT,
       missing},
      {"listing",
       [&] {
         Error error;
         EXPECT_FALSE(platform::ListDirectory(
             no_directory, [](const auto&) {}, &error));
         return error;
       },
       ENOENT, no_directory},
      {"read",
       [&] {
         Error error;
         platform::File opened = platform::OpenForReading(file, &error);
         EXPECT_TRUE(opened.is_open());
         FailReads();
         char byte = 0;
         EXPECT_EQ(opened.Read(&byte, 1, &error), 0u);
         return error;
       },
       EIO, file},
      {"positional read",
       [&] {
         Error error;
         platform::File opened = platform::OpenForReading(file, &error);
         FailReads();
         char byte = 0;
         EXPECT_EQ(opened.ReadAt(&byte, 1, 1, &error), 0u);
         return error;
       },
       EIO, file},
      {"checksum of a missing file", [&] { return checksum::CrcOfFile(missing).error; }, ENOENT,
       missing},
      {"checksum failing part way",
       [&] {
         FailReads();
         return checksum::CrcOfFile(file).error;
       },
       EIO, file},
      {"catalogue",
       [&] {
         catalogue::Catalogue entries;
         return catalogue::ReadCatalogueFile(missing, &entries).error;
       },
       ENOENT, missing},
      {"verified entry",
       [&] {
         FailReads();
         return verify::CheckEntry(tree.root(), u"/a.txt", 0)->error;
       },
       EIO, file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Error error = c.fail();
    platform::Faults() = {};
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.path(), c.path);
  }
}

TEST_F(ErrorPathTest, ASuccessLeavesTheErrorOk) {
  const NativePath file = tree.Write("a.txt", "abc");
  Error error;
  platform::File opened = platform::OpenForReading(file, &error);
  char bytes[8];
  EXPECT_EQ(opened.Read(bytes, sizeof bytes, &error), 3u) << "the end of a file is no error";
  EXPECT_TRUE(error.ok());
  EXPECT_EQ(opened.path(), file);
  EXPECT_TRUE(checksum::CrcOfFile(file).error.ok());
}

}  // namespace
