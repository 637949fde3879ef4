// One download into its stable temporary, below the repair: the temporary's name, and what is
// done with what an earlier attempt left when the server answers otherwise than asked.
#include "repair/remote_download.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_server.h"
#include "support/temp_tree.h"

namespace {

const std::string kUrl = "https://m.example/1.0.3/a.bin";

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Error error;
    folder = platform::OpenFolder(tree.root(), &error);
    ASSERT_TRUE(folder) << error.code();
    settings.transport = server.Transport();
    settings.wait = [](std::chrono::milliseconds) {};
    resource.bytes = std::string(10000, 'g');
    for (std::size_t i = 0; i < resource.bytes.size(); i += 7) resource.bytes[i] = 'h';
  }
  repair::DownloadResult Fetch(const repair::DownloadWanted& wanted) {
    server.Put(kUrl, resource);
    return repair::Download(folder, temp, wanted, settings);
  }
  repair::DownloadWanted Whole() const {
    repair::DownloadWanted wanted;
    wanted.url = kUrl;
    wanted.size = resource.bytes.size();
    return wanted;
  }

  TempTree tree;
  platform::Folder folder;
  FakeServer server;
  FakeResource resource;
  repair::DownloadSettings settings;
  platform::NativePath temp = repair::DownloadTemporaryName(TAVRIN_NATIVE("a.bin"));
  std::string temp_name = ".a.bin.tavrin-doctor-part";
};

TEST_F(DownloadTest, TheTemporarysNameIsStableAndOutlivesTheSweepOfEndedRuns) {
  EXPECT_EQ(temp, TAVRIN_NATIVE(".a.bin.tavrin-doctor-part"));
  EXPECT_FALSE(platform::IsTemporaryFileName(temp));
  tree.Write(temp_name, "half");
  platform::RemoveLeftoverTemporaries(folder);
  EXPECT_TRUE(tree.Exists(temp_name));
  const platform::NativePath longest =
      repair::DownloadTemporaryName(platform::NativePath(300, TAVRIN_NATIVE('x')));
  EXPECT_LE(longest.size(), 255u);
}

TEST_F(DownloadTest, ATemporaryAnotherWriterHoldsIsLeftAlone) {
  platform::Error error;
  platform::File held = platform::OpenChildForAppending(folder, temp, &error);
  ASSERT_TRUE(held) << error.code();
  const repair::DownloadResult result = Fetch(Whole());
  EXPECT_EQ(result.error.code(), EBUSY);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(DownloadTest, ACompleteTemporaryAsksNothing) {
  tree.Write(temp_name, resource.bytes);
  const repair::DownloadResult result = Fetch(Whole());
  EXPECT_TRUE(result.error.ok());
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(result.kept, resource.bytes.size());
}

TEST_F(DownloadTest, ATemporaryLongerThanWantedIsDroppedAndTheFileFetchedWhole) {
  tree.Write(temp_name, resource.bytes + "more");
  const repair::DownloadResult result = Fetch(Whole());
  EXPECT_TRUE(result.error.ok());
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].first_byte, 0u);
  EXPECT_TRUE(tree.Read(temp_name) == resource.bytes);
}

TEST_F(DownloadTest, APartOfAnArchiveIsRefusedFromAServerThatSendsTheWhole) {
  resource.ignores_ranges = true;
  repair::DownloadWanted part;
  part.url = kUrl;
  part.first_byte = 0;
  part.size = 100;
  part.part = true;
  const repair::DownloadResult result = Fetch(part);
  EXPECT_EQ(result.error.code(), repair::kRangeNotHonoured);
  EXPECT_EQ(result.size, 0u);
}

TEST_F(DownloadTest, ASizePastAnyFilesIsRefusedBeforeAByteIsKept) {
  repair::DownloadWanted unknown;
  unknown.url = kUrl;
  server.Put(kUrl, resource);
  settings.transport = [this](const repair::RemoteRequest& request,
                              repair::RemoteResponse* response, const repair::BodySink& on_body) {
    server.Transport()(request, response, [](const char*, std::size_t) { return true; });
    response->status = 200;
    response->total_size = repair::kLongestDownload + 1;
    return on_body("x", 1) ? platform::Error() : platform::Error(ECANCELED);
  };
  const repair::DownloadResult result = repair::Download(folder, temp, unknown, settings);
  EXPECT_EQ(result.error.code(), repair::kBadSizeClaim);
  EXPECT_EQ(result.size, 0u);
}

// The room is judged against what is still to come, whether the size was known before or the
// server told it; a file that does not fit is refused before its first byte is written.
TEST_F(DownloadTest, ADownloadPastTheRoomLeftIsRefusedBeforeAByteIsWritten) {
  struct RoomCase {
    const char* what;
    bool size_known;
    std::size_t already_held;
    std::uint64_t free;
    bool refused;
  };
  const RoomCase cases[] = {
      {"known size, one byte short", true, 0, 9999, true},
      {"known size, room exactly", true, 0, 10000, false},
      {"the server's size, one byte short", false, 0, 9999, true},
      {"the server's size, room exactly", false, 0, 10000, false},
      {"the rest of a temporary fits", true, 3000, 7000, false},
      {"the rest of a temporary does not", true, 3000, 6999, true},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Remove(temp_name);
    if (c.already_held > 0) tree.Write(temp_name, resource.bytes.substr(0, c.already_held));
    std::vector<platform::NativePath> asked;
    settings.free_bytes = [&](const platform::NativePath& where) {
      asked.push_back(where);
      return std::optional<std::uint64_t>(c.free);
    };
    repair::DownloadWanted wanted = Whole();
    if (!c.size_known) wanted.size.reset();
    const repair::DownloadResult result = Fetch(wanted);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), folder.path());
    if (c.refused) {
      EXPECT_EQ(result.error.code(), ENOSPC);
      EXPECT_EQ(result.error.path(), folder.PathOf(temp));
      EXPECT_EQ(tree.Read(temp_name), resource.bytes.substr(0, c.already_held));
    } else {
      EXPECT_TRUE(result.error.ok()) << result.error.code();
      EXPECT_EQ(tree.Read(temp_name), resource.bytes);
    }
  }
}

TEST_F(DownloadTest, ARangeFromElsewhereDropsTheTemporaryAndTheFileComesWhole) {
  tree.Write(temp_name, resource.bytes.substr(0, 3000));
  server.Put(kUrl, resource);
  // Answers a range with 206 from 0 (a broken cache): the bytes are not the ones asked for.
  std::vector<std::uint64_t> asked;
  settings.transport = [this, &asked](repair::RemoteRequest request,
                                      repair::RemoteResponse* response,
                                      const repair::BodySink& on_body) {
    asked.push_back(request.first_byte);
    const bool asked_range = request.first_byte > 0;
    request.first_byte = 0;
    platform::Error error = server.Transport()(request, response, on_body);
    if (asked_range) response->first_byte = 0;
    return error;
  };
  const repair::DownloadResult result = repair::Download(folder, temp, Whole(), settings);
  EXPECT_TRUE(result.error.ok()) << result.error.code();
  EXPECT_TRUE(tree.Read(temp_name) == resource.bytes);
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{3000, 0}));
  EXPECT_EQ(result.kept, 0u);  // nothing of the old temporary was taken on
}

TEST_F(DownloadTest, AServerDrippingBytesIsStoppedAsTimedOutAndContinuedByTheNextAttempt) {
  // Each piece of 4 KiB comes a minute after the one before: 68 B/s, below the slowest rate.
  auto clock = std::chrono::steady_clock::time_point();
  settings.now = [&clock] {
    clock += std::chrono::seconds(60);
    return clock;
  };
  settings.attempts = 2;
  const repair::DownloadResult result = Fetch(Whole());
  EXPECT_EQ(result.error.code(), ETIMEDOUT);
  // Each attempt kept what it brought before it was stopped.
  EXPECT_EQ(result.size, 2u * 4096u);
  EXPECT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(server.requests[1].first_byte, 4096u);
}

}  // namespace
