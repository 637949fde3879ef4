// The support bundle written and read back, on Windows as on POSIX: a name seen in one file's
// profile path is left out of every file, a log over the bound keeps its head and tail around
// the cut line, the manifest lists and counts, and an output that cannot be written leaves
// nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>
#include <string>

#include "bundle/support_bundle.h"
#include "platform/path_text.h"
#include "support/temp_tree.h"
#include "support/zip_reading.h"

namespace {

using Json = nlohmann::ordered_json;

bundle::BundleRequest Request(const TempTree& tree) {
  bundle::BundleRequest request;
  request.output = platform::FromUtf8(tree.Path("bundle.zip"));
  request.identity = {"", "", ""};
  request.tool_version = "9.9.9";
  request.time = 1798675200;  // 2026-12-31T00:00:00Z
  return request;
}

TEST(SupportBundle, ANameSeenInOneFileIsLeftOutOfEvery) {
  TempTree tree;
  bundle::BundleRequest request = Request(tree);
  request.documents.push_back({"check.json", "{\"profile\": \"C:\\\\Users\\\\Li Lei\\\\x\"}\n"});
  request.logs.push_back(
      {"logs/Player.log",
       platform::FromUtf8(tree.Write("Player.log", "Li Lei at 192.0.2.1\nLi Lei again\n"))});
  const bundle::BundleResult result = bundle::WriteBundle(request);
  ASSERT_EQ(result.status, bundle::BundleStatus::kWritten) << result.error.code();

  const ZipContents contents = ReadZip(tree.Path("bundle.zip"));
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_EQ(EntryOf(contents, "check.json"), "{\"profile\": \"<home>\\\\x\"}\n");
  EXPECT_EQ(EntryOf(contents, "logs/Player.log"), "<user> at <ip>\n<user> again\n");
  const Json manifest = Json::parse(EntryOf(contents, bundle::kManifestName));
  EXPECT_EQ(manifest["tool_version"], "9.9.9");
  EXPECT_EQ(manifest["time"], "2026-12-31T00:00:00Z");
  EXPECT_EQ(manifest["redactions"],
            (Json{{"user", 2}, {"home", 1}, {"machine", 0}, {"ip", 1}, {"email", 0}}));
  EXPECT_EQ(manifest["files"][1],
            (Json{{"name", "logs/Player.log"}, {"bytes", 33}, {"cut", false}, {"error", nullptr}}));
}

TEST(SupportBundle, ALogOverTheBoundKeepsItsHeadAndTail) {
  TempTree tree;
  bundle::BundleRequest request = Request(tree);
  request.most_log_bytes = 20;
  const std::string log = "head-line\n0123456789abcdef\ntail-line\n";
  request.logs.push_back(
      {"logs/output_log.txt", platform::FromUtf8(tree.Write("output_log.txt", log))});
  const bundle::BundleResult result = bundle::WriteBundle(request);
  ASSERT_EQ(result.status, bundle::BundleStatus::kWritten);
  ASSERT_EQ(result.files.size(), 2u);
  EXPECT_TRUE(result.files[0].cut);
  const std::string cut =
      std::string(bundle::kCutLineStart) + std::to_string(log.size() - 20) + bundle::kCutLineEnd;
  EXPECT_EQ(EntryOf(ReadZip(tree.Path("bundle.zip")), "logs/output_log.txt"),
            "head-line\n" + cut + "tail-line\n");
  // A head that ends inside a line is ended before the cut line.
  request.most_log_bytes = 16;
  ASSERT_EQ(bundle::WriteBundle(request).status, bundle::BundleStatus::kWritten);
  EXPECT_EQ(EntryOf(ReadZip(tree.Path("bundle.zip")), "logs/output_log.txt"),
            "head-lin\n" + std::string(bundle::kCutLineStart) + std::to_string(log.size() - 16) +
                bundle::kCutLineEnd + "il-line\n");
}

TEST(SupportBundle, AnOutputThatCannotBeWrittenLeavesNothing) {
  TempTree tree;
  bundle::BundleRequest request = Request(tree);
  request.output = platform::FromUtf8(tree.Path("missing/bundle.zip"));
  request.documents.push_back({"check.json", "{}\n"});
  const bundle::BundleResult result = bundle::WriteBundle(request);
  EXPECT_EQ(result.status, bundle::BundleStatus::kWriteFailed);
  EXPECT_FALSE(result.error.ok());
  EXPECT_FALSE(tree.Exists("missing"));
}

// A disk that fills while a log is copied in: the failure of that write, about the bundle, and
// no bundle or temporary left beside it.
TEST(SupportBundle, AWriteThatFailsPartWayIsTheBundlesFailure) {
  TempTree tree;
  tree.Write("output_log.txt", std::string(300000, 'x') + "\n");
  bundle::BundleRequest request = Request(tree);
  request.documents.push_back({"check.json", "{}\n"});
  request.logs.push_back({"logs/output_log.txt", platform::FromUtf8(tree.Path("output_log.txt"))});
  auto calls = std::make_shared<int>(0);
  platform::Faults().fail_write = [calls](platform::ErrorCode* error) {
    if (++*calls < 3) return false;
    *error = ENOSPC;
    return true;
  };
  const bundle::BundleResult result = bundle::WriteBundle(request);
  platform::Faults() = {};
  EXPECT_EQ(result.status, bundle::BundleStatus::kWriteFailed);
  EXPECT_EQ(result.error.code(), ENOSPC);
  EXPECT_EQ(result.error.path(), request.output);
  EXPECT_EQ(tree.Names(""), std::vector<std::string>{"output_log.txt"});
}

}  // namespace
