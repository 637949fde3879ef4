// Repairing the broken sample installation from a zip archive on a server kept in memory: only
// the archive's end, its directory and the entries needed are fetched, by range, and an entry's
// download is checked and continued as a mirror's file is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/remote_repair.h"
#include "support/archive_forge.h"
#include "support/fake_server.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

using repair::RepairOutcome;

const std::string kUrl = "https://mirror.test/tavrin-1.0.3.zip";
const std::vector<std::string> kFiles = {"Tavrin.exe",
                                         "Tavrin_Data/Managed/Assembly-CSharp.dll",
                                         "Tavrin_Data/StreamingAssets/intro.wmv.bin",
                                         "Tavrin_Data/level0",
                                         "Tavrin_Data/sharedassets0.assets",
                                         "UnityPlayer.dll"};
const std::string kLevelPart = "game/Tavrin_Data/.level0.tavrin-doctor-part";

// Bytes that do not compress: a large entry nobody needs must not be downloaded.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

class RemoteZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyBrokenSampleInstallation(tree);
    std::vector<ZipMember> members;
    for (const std::string& name : kFiles) {
      ZipMember member;
      member.name = name;
      member.data = Repeated{tree.Read("good/" + name), 1};
      // level0 stored, the rest deflated: both ways an entry is read.
      member.deflated = name != "Tavrin_Data/level0";
      members.push_back(member);
    }
    ZipMember unused;
    unused.name = "Tavrin_Data/unused.bin";  // not in the catalogue
    unused.data = Repeated{Noise(256 * 1024), 1};
    unused.deflated = false;
    members.push_back(unused);
    ZipMember outside;
    outside.name = "../outside.txt";
    outside.data = Repeated{"never written", 1};
    members.push_back(outside);
    zip.bytes = ZipOf(members);
    settings.transport = server.Transport();
    settings.wait = [](std::chrono::milliseconds) {};
  }
  void Serve() { server.Put(kUrl, zip); }
  repair::RepairResult Repair(const repair::RepairOptions& options = {}) {
    return repair::RepairFromUrl(tree.Path("game"), verify::CatalogueSearch{tree.root(), {}},
                                 verify::StandardVersionTable(), kUrl, settings, options);
  }
  // The directory's size as the archive's end record gives it (no comment).
  std::uint64_t DirectoryBytes() const {
    const std::string& bytes = zip.bytes;
    const std::size_t end = bytes.size() - 22;
    std::uint64_t size = 0;
    for (int i = 3; i >= 0; --i) {
      size =
          (size << 8) | static_cast<unsigned char>(bytes[end + 12 + static_cast<std::size_t>(i)]);
    }
    return size;
  }

  TempTree tree;
  FakeServer server;
  FakeResource zip;
  repair::DownloadSettings settings;
};

TEST_F(RemoteZipTest, HealsTheInstallationFetchingOnlyTheEntriesNeeded) {
  Serve();
  const repair::RepairResult result = Repair();
  ASSERT_TRUE(result.ok());
  for (const repair::FileRepair& file : result.files) {
    EXPECT_EQ(file.outcome, RepairOutcome::kRepaired);
  }
  EXPECT_TRUE(tree.Read("game/UnityPlayer.dll") == tree.Read("good/UnityPlayer.dll"));
  EXPECT_TRUE(tree.Read("game/Tavrin_Data/level0") == tree.Read("good/Tavrin_Data/level0"));
  EXPECT_FALSE(tree.Exists(kLevelPart));
  // The two broken files (at most their size: level0 stored, the other deflated), their local
  // headers, the archive's end and its directory: never the large entry nobody needed.
  const std::uint64_t broken =
      tree.Read("good/UnityPlayer.dll").size() + tree.Read("good/Tavrin_Data/level0").size();
  const std::uint64_t headers = 2 * (2 * 30 + 64);
  RecordProperty("bytes_served", std::to_string(server.bytes_served));
  RecordProperty("broken_bytes", std::to_string(broken));
  RecordProperty("archive_bytes", std::to_string(zip.bytes.size()));
  EXPECT_LE(server.bytes_served, broken * 105 / 100 + DirectoryBytes() + 4096 + headers + 1);
  EXPECT_LT(server.bytes_served, zip.bytes.size() / 10);
  for (const repair::RemoteRequest& request : server.requests) {
    EXPECT_TRUE(request.byte_count.has_value()) << "an unbounded request of the archive";
  }
}

TEST_F(RemoteZipTest, RefusesEntriesOutsideTheGameOrNotInTheCatalogueWithoutFetchingThem) {
  Serve();
  const repair::RepairResult result = Repair();
  std::vector<std::pair<std::string, repair::Refusal>> refused;
  for (const repair::RefusedEntry& entry : result.refused)
    refused.emplace_back(entry.name, entry.reason);
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, repair::Refusal>>{
                         {"../outside.txt", repair::Refusal::kOutsideGame},
                         {"Tavrin_Data/unused.bin", repair::Refusal::kNotInCatalogue}}));
  EXPECT_FALSE(tree.Exists("outside.txt"));
}

TEST_F(RemoteZipTest, ACutEntryIsContinuedByTheNextRunFromWhereItStopped) {
  // The size, the end (holding the directory), level0's local header: then its data is cut
  // every time the first run asks.
  zip.healthy = 3;
  zip.failures = 5;
  zip.cut_after = 500;
  zip.failure = ECONNRESET;
  Serve();
  const repair::RepairResult first = Repair();
  EXPECT_FALSE(first.ok());
  const std::string kept = tree.Read(kLevelPart);
  ASSERT_EQ(kept.size(), 2500u);
  server.requests.clear();
  const repair::RepairResult second = Repair();
  ASSERT_TRUE(second.ok());
  bool continued = false;
  for (const repair::RemoteRequest& request : server.requests) {
    // The entry's data asked for from where the temporary ends.
    continued = continued || (request.byte_count > std::uint64_t{30} &&
                              zip.bytes.compare(request.first_byte - kept.size(), 4,
                                                std::string("PK\x03\x04", 4)) == 0);
  }
  EXPECT_TRUE(continued);
  EXPECT_TRUE(tree.Read("game/Tavrin_Data/level0") == tree.Read("good/Tavrin_Data/level0"));
}

TEST_F(RemoteZipTest, AnEntryWhoseBytesAreNotTheReleasesReplacesNothing) {
  const std::string level = tree.Read("good/Tavrin_Data/level0");
  const std::size_t at = zip.bytes.find(level);  // stored: its bytes lie in the archive as they are
  ASSERT_NE(at, std::string::npos);
  zip.bytes[at + 100] ^= 1;
  Serve();
  const repair::RepairResult result = Repair();
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(tree.Exists("game/Tavrin_Data/level0"));
  EXPECT_FALSE(tree.Exists(kLevelPart));  // proved bad: the next run starts over
  EXPECT_TRUE(tree.Read("game/UnityPlayer.dll") == tree.Read("good/UnityPlayer.dll"));
}

TEST_F(RemoteZipTest, AServerThatIgnoresRangesIsRefusedNotDownloadedWhole) {
  zip.ignores_ranges = true;
  Serve();
  const repair::RepairResult result = Repair();
  EXPECT_EQ(result.status, repair::RepairStatus::kSourceUnreadable);
  EXPECT_EQ(result.source_error.code(), repair::kRangeNotHonoured);
  EXPECT_LE(server.bytes_served, 2u * 4096u);
}

TEST_F(RemoteZipTest, ADryRunCountsTheEntriesBytesAndFetchesOnlyTheDirectory) {
  Serve();
  repair::RepairOptions options;
  options.dry_run = true;
  const repair::RepairResult result = Repair(options);
  std::uint64_t planned = 0;
  for (const repair::FileRepair& file : result.files) {
    EXPECT_EQ(file.outcome, RepairOutcome::kWouldRepair);
    planned += file.download_bytes.value_or(0);
  }
  EXPECT_GT(planned, tree.Read("good/Tavrin_Data/level0").size());
  EXPECT_LE(server.bytes_served, 4096u + 1u);
  EXPECT_FALSE(tree.Exists("game/Tavrin_Data/level0"));
}

TEST_F(RemoteZipTest, TheDirectoryIsFetchedAgainAfterAWaitWhenTheServerFails) {
  zip.healthy = 1;  // the size; then the archive's end fails twice
  zip.failures = 2;
  zip.failure_status = 503;
  Serve();
  std::vector<std::chrono::milliseconds> waits;
  settings.wait = [&waits](std::chrono::milliseconds wait) { waits.push_back(wait); };
  EXPECT_TRUE(Repair().ok());
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000),
                                                           std::chrono::milliseconds(2000)}));
}

// The archive's last 4 KiB, fetched first, begin inside its last entry when that one is larger:
// the entry is still taken whole, its bytes from its own download.
TEST_F(RemoteZipTest, TheLastEntryIsTakenWhenTheArchivesEndBeginsInsideIt) {
  const std::string last = "Tavrin_Data/sharedassets0.assets";
  std::vector<ZipMember> members;
  for (const std::string& name : kFiles) {
    if (name == last) continue;
    ZipMember member;
    member.name = name;
    member.data = Repeated{tree.Read("good/" + name), 1};
    members.push_back(member);
  }
  ZipMember member;
  member.name = last;
  member.data = Repeated{tree.Read("good/" + last), 1};
  member.deflated = false;  // 5000 bytes: more than the end's first piece
  members.push_back(member);
  zip.bytes = ZipOf(members);
  tree.Write("game/" + last, "broken");
  Serve();
  const repair::RepairResult result = Repair();
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(tree.Read("game/" + last) == tree.Read("good/" + last));
}

void PutLittle(std::string* bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) *bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The archive rewritten as an archiver of more than 4 GiB writes its end: the directory's size
// and offset 0xFFFFFFFF in the end record, the real ones in a zip64 end record before it.
std::string WithZip64End(const std::string& zip) {
  const std::size_t end = zip.size() - 22;
  const std::string record = zip.substr(end);
  const auto field = [&record](std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(record[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  const std::uint64_t entries = field(10, 2);
  const std::uint64_t size = field(12, 4);
  const std::uint64_t offset = field(16, 4);
  std::string out = zip.substr(0, end);
  PutLittle(&out, 0x06064b50, 4);
  PutLittle(&out, 44, 8);
  PutLittle(&out, 45, 2);
  PutLittle(&out, 45, 2);
  PutLittle(&out, 0, 4);
  PutLittle(&out, 0, 4);
  PutLittle(&out, entries, 8);
  PutLittle(&out, entries, 8);
  PutLittle(&out, size, 8);
  PutLittle(&out, offset, 8);
  PutLittle(&out, 0x07064b50, 4);
  PutLittle(&out, 0, 4);
  PutLittle(&out, end, 8);
  PutLittle(&out, 1, 4);
  std::string changed = record;
  for (std::size_t i = 12; i < 20; ++i) changed[i] = '\xff';
  return out + changed;
}

TEST_F(RemoteZipTest, AZip64EndIsFollowedToTheDirectory) {
  zip.bytes = WithZip64End(zip.bytes);
  Serve();
  const repair::RepairResult result = Repair();
  ASSERT_TRUE(result.ok()) << result.source_error.code();
  EXPECT_TRUE(tree.Read("game/UnityPlayer.dll") == tree.Read("good/UnityPlayer.dll"));
}

TEST_F(RemoteZipTest, NoZipAtTheAddressIsSaidSo) {
  zip.bytes = std::string(10000, 'x');
  Serve();
  const repair::RepairResult result = Repair();
  EXPECT_EQ(result.status, repair::RepairStatus::kSourceUnreadable);
  EXPECT_EQ(result.source_error.code(), archive::kDamagedArchive);
}

}  // namespace
