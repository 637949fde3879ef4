// Repairing the broken sample installation from a folder mirror on a server kept in memory: what
// each misbehaviour of the server leaves (nothing replaced by bytes that are not the release's,
// a cut transfer continued where it stopped, transient failures tried again, permanent ones not).
#include "repair/remote_repair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "repair/remote_url.h"
#include "support/fake_server.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using repair::RepairFailure;
using repair::RepairOutcome;

const std::string kBase = "https://mirror.test/tavrin/1.0.3/";
const std::string kPlayer = "UnityPlayer.dll";
const std::string kLevel = "Tavrin_Data/level0";
const std::string kPlayerPart = ".UnityPlayer.dll.tavrin-doctor-part";

// A certificate the transport refused: a failure no attempt can mend.
constexpr platform::ErrorCode kCertificateRefused = -2101;

std::string UrlOf(const std::string& name) {
  return *repair::KeyUrl(kBase, u"/" + fs::u8path(name).u16string());
}

class RemoteRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyBrokenSampleInstallation(tree);
    const fs::path good = PathOf(tree.Path("good"));
    for (const auto& entry : fs::recursive_directory_iterator(good)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = fs::relative(entry.path(), good).generic_u8string();
      FakeResource resource;
      resource.bytes = tree.Read("good/" + name);
      server.Put(UrlOf(name), resource);
    }
    settings.transport = server.Transport();
    settings.wait = [this](std::chrono::milliseconds wait) { waits.push_back(wait); };
  }
  void Serve(const std::string& name, const FakeResource& resource) {
    server.Put(UrlOf(name), resource);
  }
  FakeResource Good(const std::string& name) const {
    FakeResource resource;
    resource.bytes = tree.Read("good/" + name);
    return resource;
  }
  repair::RepairResult Repair(const repair::RepairOptions& options = {}) {
    return repair::RepairFromUrl(tree.Path("game"), verify::CatalogueSearch{tree.root(), {}},
                                 verify::StandardVersionTable(), kBase, settings, options);
  }
  const repair::FileRepair* FileOf(const repair::RepairResult& result, const std::string& name) {
    const std::u16string key = u"/" + fs::u8path(name).u16string();
    for (const repair::FileRepair& file : result.files) {
      if (file.key == key) return &file;
    }
    return nullptr;
  }
  // The requests for name's file that carried bytes (not the one-byte size question).
  std::vector<repair::RemoteRequest> Transfers(const std::string& name) const {
    std::vector<repair::RemoteRequest> found;
    for (const repair::RemoteRequest& request : server.requests) {
      if (request.url == UrlOf(name) && request.byte_count != std::uint64_t{1}) {
        found.push_back(request);
      }
    }
    return found;
  }
  std::size_t Requests(const std::string& name) const {
    std::size_t count = 0;
    for (const repair::RemoteRequest& request : server.requests)
      count += request.url == UrlOf(name);
    return count;
  }

  TempTree tree;
  FakeServer server;
  repair::DownloadSettings settings;
  std::vector<std::chrono::milliseconds> waits;
};

TEST_F(RemoteRepairTest, TheMirrorHealsTheBrokenFilesDownloadingOnlyThem) {
  const repair::RepairResult result = Repair();
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.files.size(), 2u);
  for (const repair::FileRepair& file : result.files) {
    EXPECT_EQ(file.outcome, RepairOutcome::kRepaired);
    EXPECT_EQ(file.checked_by, repair::CheckedBy::kSha256);
  }
  EXPECT_TRUE(tree.Read("game/" + kPlayer) == tree.Read("good/" + kPlayer));
  EXPECT_TRUE(tree.Read("game/" + kLevel) == tree.Read("good/" + kLevel));
  const std::uint64_t broken =
      tree.Read("good/" + kPlayer).size() + tree.Read("good/" + kLevel).size();
  // The bytes of the two files alone: each size came with its transfer, asked no question.
  EXPECT_EQ(server.bytes_served, broken);
  EXPECT_EQ(server.requests.size(), 2u);
  EXPECT_FALSE(tree.Exists("game/" + kPlayerPart));
  EXPECT_FALSE(tree.Exists("game/Tavrin_Data/.level0.tavrin-doctor-part"));
  EXPECT_TRUE(waits.empty());
}

// A disk without room for the download: the file is not written, and the failure is the disk's,
// not the server's.
TEST_F(RemoteRepairTest, ADownloadWithoutRoomOnTheDiskIsAWriteFailureAndReplacesNothing) {
  settings.free_bytes = [](const platform::NativePath&) {
    return std::optional<std::uint64_t>(10);
  };
  const std::string before = tree.Read("game/" + kPlayer);
  const repair::RepairResult result = Repair();
  const repair::FileRepair* player = FileOf(result, kPlayer);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->outcome, RepairOutcome::kFailed);
  EXPECT_EQ(player->failure, RepairFailure::kWriteFailed);
  EXPECT_EQ(player->error.code(), ENOSPC);
  EXPECT_TRUE(tree.Read("game/" + kPlayer) == before);
  EXPECT_FALSE(tree.Exists("game/" + kPlayerPart));
  EXPECT_TRUE(waits.empty());  // a full disk is not tried again
}

TEST_F(RemoteRepairTest, ACutTransferIsContinuedFromTheTemporarysSizeByTheNextRun) {
  FakeResource cut = Good(kPlayer);
  cut.failures = 5;  // every attempt of the first run
  cut.cut_after = 500;
  cut.failure = ECONNRESET;
  Serve(kPlayer, cut);
  const repair::RepairResult first = Repair();
  const repair::FileRepair* player = FileOf(first, kPlayer);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->outcome, RepairOutcome::kFailed);
  EXPECT_EQ(player->failure, RepairFailure::kSourceUnreadable);
  EXPECT_EQ(player->error.code(), ECONNRESET);
  // Each attempt continued the last: 500 bytes more each time, waits doubling between them.
  const std::string kept = tree.Read("game/" + kPlayerPart);
  EXPECT_TRUE(kept == tree.Read("good/" + kPlayer).substr(0, 2500)) << kept.size();
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{
                       std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                       std::chrono::milliseconds(4000), std::chrono::milliseconds(8000)}));
  server.requests.clear();
  const repair::RepairResult second = Repair();
  ASSERT_TRUE(second.ok());
  const std::vector<repair::RemoteRequest> asked = Transfers(kPlayer);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first_byte, kept.size());
  EXPECT_EQ(FileOf(second, kPlayer)->resumed_from, kept.size());
  EXPECT_TRUE(tree.Read("game/" + kPlayer) == tree.Read("good/" + kPlayer));
  EXPECT_FALSE(tree.Exists("game/" + kPlayerPart));
}

TEST_F(RemoteRepairTest, AServerIgnoringTheRangeStartsTheFileOverCleanly) {
  tree.Write("game/" + kPlayerPart, tree.Read("good/" + kPlayer).substr(0, 100) + "junk");
  FakeResource whole = Good(kPlayer);
  whole.ignores_ranges = true;
  Serve(kPlayer, whole);
  const repair::RepairResult result = Repair();
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(tree.Read("game/" + kPlayer) == tree.Read("good/" + kPlayer));
  EXPECT_FALSE(tree.Exists("game/" + kPlayerPart));
  EXPECT_EQ(FileOf(result, kPlayer)->resumed_from, 0u);  // the old beginning was dropped
}

// What a server's bad answer for UnityPlayer.dll leaves: the outcome, the failure's cause, how
// many requests were made for it (no question of its size before: its transfers tell it),
// whether the temporary stays.
struct BadAnswer {
  const char* name;
  std::function<void(FakeResource*)> spoil;
  RepairOutcome outcome;
  RepairFailure failure;
  platform::ErrorCode cause;
  std::size_t requests;
  bool temporary_kept;
};

class RemoteRepairAnswerTest : public RemoteRepairTest,
                               public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(RemoteRepairAnswerTest, LeavesTheFileAsItWasUnlessTheCopyIsTheReleases) {
  const BadAnswer& bad = GetParam();
  const std::string before = tree.Read("game/" + kPlayer);
  FakeResource resource = Good(kPlayer);
  bad.spoil(&resource);
  Serve(kPlayer, resource);
  const repair::RepairResult result = Repair();
  const repair::FileRepair* player = FileOf(result, kPlayer);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->outcome, bad.outcome);
  EXPECT_EQ(player->failure, bad.failure);
  EXPECT_EQ(player->error.code(), bad.cause);
  EXPECT_EQ(Requests(kPlayer), bad.requests);
  EXPECT_EQ(tree.Exists("game/" + kPlayerPart), bad.temporary_kept);
  if (bad.outcome != RepairOutcome::kRepaired) {
    EXPECT_TRUE(tree.Read("game/" + kPlayer) == before);
  } else {
    EXPECT_TRUE(tree.Read("game/" + kPlayer) == tree.Read("good/" + kPlayer));
  }
  // The other file is repaired all the same.
  EXPECT_EQ(FileOf(result, kLevel)->outcome, RepairOutcome::kRepaired);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RemoteRepairAnswerTest,
    ::testing::Values(BadAnswer{"OtherBytes", [](FakeResource* r) { r->bytes[10] ^= 1; },
                                RepairOutcome::kSourceDiffers, RepairFailure::kNone, 0, 1, false},
                      BadAnswer{"LongerThanItSays", [](FakeResource* r) { r->extra = "appended"; },
                                RepairOutcome::kFailed, RepairFailure::kSourceUnreadable,
                                repair::kBodyTooLong, 1, false},
                      BadAnswer{"TimesOutTwiceThenServes",
                                [](FakeResource* r) {
                                  r->failures = 2;
                                  r->failure = ETIMEDOUT;
                                },
                                RepairOutcome::kRepaired, RepairFailure::kNone, 0, 3, false},
                      BadAnswer{"Answers503ThenServes",
                                [](FakeResource* r) {
                                  r->failures = 1;
                                  r->failure_status = 503;
                                },
                                RepairOutcome::kRepaired, RepairFailure::kNone, 0, 2, false},
                      BadAnswer{"CertificateRefused",
                                [](FakeResource* r) {
                                  r->failures = 99;
                                  r->failure = kCertificateRefused;
                                },
                                RepairOutcome::kFailed, RepairFailure::kSourceUnreadable,
                                kCertificateRefused, 1, false},
                      BadAnswer{"Forbidden", [](FakeResource* r) { r->status = 403; },
                                RepairOutcome::kFailed, RepairFailure::kSourceUnreadable,
                                repair::kServerRefused, 1, false},
                      BadAnswer{"Missing", [](FakeResource* r) { r->status = 404; },
                                RepairOutcome::kNoSource, RepairFailure::kNone, 0, 1, false}),
    [](const ::testing::TestParamInfo<BadAnswer>& info) { return info.param.name; });

TEST_F(RemoteRepairTest, PermanentFailuresAreNotTriedAgain) {
  FakeResource missing = Good(kPlayer);
  missing.status = 404;
  Serve(kPlayer, missing);
  FakeResource certificate = Good(kLevel);
  certificate.failures = 99;
  certificate.failure = kCertificateRefused;
  Serve(kLevel, certificate);
  Repair();
  EXPECT_TRUE(waits.empty());
  // One question each, never repeated.
  EXPECT_EQ(server.requests.size(), 2u);
}

TEST_F(RemoteRepairTest, WithoutTheReleasesSha256ListTheMirrorIsUsedOnlyWhenTrusted) {
  tree.Remove("1.0.3.sha256");
  EXPECT_EQ(Repair().status, repair::RepairStatus::kPackWithoutSha256List);
  EXPECT_TRUE(server.requests.empty());
  repair::RepairOptions trusted;
  trusted.trust_pack = true;
  const repair::RepairResult result = Repair(trusted);
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(result.crc32_only);
}

TEST_F(RemoteRepairTest, WithoutASourceTheReleasesMirrorFromTheListBesideTheCatalogueIsUsed) {
  const auto from_mirror = [this] {
    return repair::RepairFromMirror(tree.Path("game"), verify::CatalogueSearch{tree.root(), {}},
                                    verify::StandardVersionTable(), settings, {});
  };
  repair::RepairResult result = from_mirror();
  EXPECT_EQ(result.status, repair::RepairStatus::kNoMirror);
  EXPECT_EQ(result.mirror_list.status, repair::MirrorListStatus::kMissing);
  tree.Write("mirrors.txt", "1.0.2 https://elsewhere.test/\n");
  EXPECT_EQ(from_mirror().status, repair::RepairStatus::kNoMirror);
  tree.Write("mirrors.txt", "1.0.3 http://mirror.test/tavrin/1.0.3/\n");
  EXPECT_EQ(from_mirror().status, repair::RepairStatus::kMirrorListUnusable);
  EXPECT_TRUE(server.requests.empty());
  tree.Write("mirrors.txt", "# the publisher's\n1.0.3 " + kBase + "\n");
  result = from_mirror();
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.source_url, kBase);
  EXPECT_TRUE(tree.Read("game/" + kPlayer) == tree.Read("good/" + kPlayer));
}

TEST_F(RemoteRepairTest, ADryRunCountsTheBytesItWouldDownloadAndDownloadsNone) {
  const std::string kept = tree.Read("good/" + kPlayer).substr(0, 1500);
  tree.Write("game/" + kPlayerPart, kept);
  repair::RepairOptions options;
  options.dry_run = true;
  const repair::RepairResult result = Repair(options);
  const repair::FileRepair* player = FileOf(result, kPlayer);
  const repair::FileRepair* level = FileOf(result, kLevel);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(player->outcome, RepairOutcome::kWouldRepair);
  EXPECT_EQ(player->download_bytes, tree.Read("good/" + kPlayer).size() - kept.size());
  EXPECT_EQ(level->download_bytes, tree.Read("good/" + kLevel).size());
  EXPECT_EQ(server.bytes_served, 2u);  // the one-byte questions
  EXPECT_FALSE(tree.Exists("game/" + kLevel));
  EXPECT_EQ(tree.Read("game/" + kPlayerPart), kept);
}

// A catalogue key a folder on disk may well have ("%2e%2e" is a plain name there) but that a
// server decoding its path would read as "..": it is never asked for, and nothing is written.
TEST(RemoteRepairKeyTest, AKeyThatWouldLeaveTheMirrorOnTheServerIsNeverAskedFor) {
  TempTree tree;
  const std::string good = "good bytes";
  const auto crc = checksum::Crc32Of(good.data(), good.size());
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue({{u"/ok.txt", crc}, {u"/sub/%2e%2e/evil.txt", crc}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.MakeDir("game/sub/%2e%2e");
  FakeServer server;
  FakeResource resource;
  resource.bytes = good;
  server.Put(kBase + "ok.txt", resource);
  server.Put(kBase + "sub/%252e%252e/evil.txt", resource);
  server.Put(kBase + "sub/%2e%2e/evil.txt", resource);
  repair::DownloadSettings settings;
  settings.transport = server.Transport();
  repair::RepairOptions options;
  options.trust_pack = true;  // no SHA-256 list in this tree
  const repair::RepairResult result =
      repair::RepairFromUrl(tree.Path("game"), verify::CatalogueSearch{tree.Path("start"), {}},
                            verify::StandardVersionTable(), kBase, settings, options);
  ASSERT_EQ(result.files.size(), 2u);
  EXPECT_EQ(result.files[0].outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(result.files[1].outcome, RepairOutcome::kFailed);
  EXPECT_EQ(result.files[1].failure, RepairFailure::kNotAKey);
  for (const repair::RemoteRequest& request : server.requests) {
    EXPECT_EQ(request.url, kBase + "ok.txt");
  }
  EXPECT_FALSE(tree.Exists("game/sub/%2e%2e/evil.txt"));
}

TEST(RemoteRepairUrlTest, RefusesAddressesThatAreNoHttpsFolderOrZip) {
  TempTree tree;
  CopyBrokenSampleInstallation(tree);
  const std::string before = tree.Read("game/UnityPlayer.dll");
  FakeServer server;
  repair::DownloadSettings settings;
  settings.transport = server.Transport();
  for (const char* url : {"http://mirror.test/1.0.3/", "ftp://mirror.test/1.0.3/",
                          "https://user:secret@mirror.test/1.0.3/", "https://mirror.test/x.rar"}) {
    const repair::RepairResult result =
        repair::RepairFromUrl(tree.Path("game"), verify::CatalogueSearch{tree.root(), {}},
                              verify::StandardVersionTable(), url, settings, {});
    EXPECT_EQ(result.status, repair::RepairStatus::kUrlRefused) << url;
  }
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), before);
}

}  // namespace
