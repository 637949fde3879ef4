// Publishing a good copy as a folder mirror: the sample installation laid out at its keys with
// its catalogue and list, served by the tests' HTTPS server and fetched back; the good copies
// refused (broken, its list unusable, not a game) and the catalogue names no mirror may hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "repair/publish.h"
#include "support/https_server.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"
#include "verify/catalogue_search.h"
#include "verify/release.h"

namespace {

using repair::PublishStatus;

const char* const kSampleFiles[] = {"Tavrin.exe",
                                    "UnityPlayer.dll",
                                    "Tavrin_Data/level0",
                                    "Tavrin_Data/sharedassets0.assets",
                                    "Tavrin_Data/Managed/Assembly-CSharp.dll",
                                    "Tavrin_Data/StreamingAssets/intro.wmv.bin"};

repair::PublishResult PublishIn(const TempTree& tree, const std::string& game,
                                const TestPath& output) {
  repair::PublishRequest request;
  request.good_game = tree.Path(game);
  request.output = output;
  const verify::VersionTable& versions = verify::StandardVersionTable();
  return repair::Publish(request, verify::ChooseCatalogueFolder(tree.root(), versions), versions,
                         {});
}

TEST(Publish, TheSampleIsLaidOutAtItsKeysWithItsCatalogueAndList) {
  TempTree tree;
  CopySampleInstallation(tree);
  const repair::PublishResult result = PublishIn(tree, "game", tree.Path("mirror"));
  ASSERT_EQ(result.status, PublishStatus::kPublished);
  EXPECT_EQ(result.files, std::size(kSampleFiles));
  for (const char* file : kSampleFiles) {
    EXPECT_EQ(tree.Read(std::string("mirror/") + file), tree.Read(std::string("game/") + file))
        << file;
  }
  EXPECT_EQ(tree.Read("mirror/1.0.3"), tree.Read("1.0.3"));
  EXPECT_EQ(tree.Read("mirror/1.0.3.sha256"), tree.Read("1.0.3.sha256"));
  EXPECT_FALSE(result.sha256_list_made);
  EXPECT_FALSE(tree.Exists("game/Launcher.tav")) << "the good copy is only read";

  // Again over the mirror it made: the same files, nothing else left beside them.
  ASSERT_EQ(PublishIn(tree, "game", tree.Path("mirror")).status, PublishStatus::kPublished);
  EXPECT_EQ(tree.Names("mirror"), (std::vector<std::string>{"1.0.3", "1.0.3.sha256", "Tavrin.exe",
                                                            "Tavrin_Data", "UnityPlayer.dll"}));
}

TEST(Publish, AReleaseWithoutAListGetsOneMadeFromTheVerifiedCopies) {
  TempTree tree;
  CopySampleInstallation(tree);
  const std::string list = tree.Read("1.0.3.sha256");
  tree.Remove("1.0.3.sha256");
  const repair::PublishResult result = PublishIn(tree, "game", tree.Path("mirror"));
  ASSERT_EQ(result.status, PublishStatus::kPublished);
  EXPECT_TRUE(result.sha256_list_made);
  EXPECT_EQ(tree.Read("mirror/1.0.3.sha256"), list) << "the list export --sha256 writes";
}

TEST(Publish, NothingIsPublishedFromACopyThatIsNotGood) {
  struct Case {
    const char* what;
    std::function<void(const TempTree&)> spoil;
    PublishStatus status;
    const char* game = "game";
  };
  const Case cases[] = {
      {"a file changed", [](const TempTree& t) { t.Write("game/Tavrin_Data/level0", "x"); },
       PublishStatus::kGoodCopyBroken},
      {"a file missing", [](const TempTree& t) { t.Remove("game/UnityPlayer.dll"); },
       PublishStatus::kGoodCopyBroken},
      {"the same CRC-32 but other bytes by the list",
       [](const TempTree& t) {
         std::string list = t.Read("1.0.3.sha256");
         list[0] = list[0] == '0' ? '1' : '0';
         t.Write("1.0.3.sha256", list);
       },
       PublishStatus::kGoodCopyBroken},
      {"a damaged list", [](const TempTree& t) { t.Write("1.0.3.sha256", "not a list\n"); },
       PublishStatus::kSha256ListUnusable},
      {"no game", [](const TempTree& t) { t.MakeDir("empty"); }, PublishStatus::kCannotCheck,
       "empty"},
  };
  for (const Case& c : cases) {
    TempTree tree;
    CopySampleInstallation(tree);
    c.spoil(tree);
    EXPECT_EQ(PublishIn(tree, c.game, tree.Path("mirror")).status, c.status) << c.what;
    EXPECT_FALSE(tree.Exists("mirror")) << c.what;
  }
}

TEST(Publish, AMirrorFolderThatCannotBeMadeIsSaid) {
  TempTree tree;
  CopySampleInstallation(tree);
  const repair::PublishResult result = PublishIn(tree, "game", tree.Path("no/such/mirror"));
  EXPECT_EQ(result.status, PublishStatus::kOutputUnusable);
  EXPECT_EQ(result.error.code(), ENOENT);
  tree.Write("taken", "a file");
  EXPECT_EQ(PublishIn(tree, "game", tree.Path("taken")).status, PublishStatus::kOutputUnusable);
}

TEST(Publish, AMirrorNeverAliasesTheGoodCopy) {
  TempTree tree;
  CopySampleInstallation(tree);
  for (const std::string output : {"game", "game/", "game/Tavrin_Data/mirror", "."}) {
    EXPECT_EQ(PublishIn(tree, "game", tree.Path(output)).status,
              PublishStatus::kOutputOverlapsGoodCopy)
        << output;
  }
  EXPECT_FALSE(tree.Exists("game/1.0.3")) << "nothing written into the good copy";
  EXPECT_EQ(PublishIn(tree, "game", tree.Path("game-mirror")).status, PublishStatus::kPublished)
      << "a sibling whose name begins with the game's is no overlap";
}

TEST(Publish, OnlyPlainNamesOnEverySystemArePublishable) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"/Tavrin_Data/level0", true},
      {u"/a b/\u00e9t\u00e9.txt", true},
      {u"/COM10", true},
      {u"/nullable", true},
      {u"", false},
      {u"/", false},
      {u"Tavrin.exe", false},
      {u"/../x", false},
      {u"/a/../../x", false},
      {u"/a/./b", false},
      {u"/a//b", false},
      {u"/a/", false},
      {u"/a\\..\\b", false},
      {u"/C:/x", false},
      {u"/a:stream", false},
      {u"/NUL", false},
      {u"/nul.txt", false},
      {u"/sub/Com1.dat", false},
      {u"/LPT9", false},
      {u"/a\u0001b", false},
      {u"/a\u007fb", false},
      {u"/\xd800x", false},
      {u"/x\xdc00", false},
      {u"/\xd83d\xde00.png", true},
  };
  for (const auto& [key, publishable] : cases) {
    EXPECT_EQ(repair::IsPublishableKey(key), publishable)
        << std::string(std::u16string(key).begin(), std::u16string(key).end());
  }
}

TEST(Publish, ACatalogueNamingTheMirrorsOwnFilesIsRefused) {
  TempTree tree;
  tree.Write("game/Launcher.tav", "9.9\n");
  tree.Write("game/9.9.SHA256", "taken");
  const catalogue::Catalogue entries{{u"/9.9.SHA256", checksum::Crc32Of("taken", 5)}};
  ASSERT_EQ(catalogue::WriteCatalogueFile(entries, tree.Path("9.9")).status,
            catalogue::WriteStatus::kOk);
  const repair::PublishResult result = PublishIn(tree, "game", tree.Path("mirror"));
  EXPECT_EQ(result.status, PublishStatus::kUnsafeKeys);
  EXPECT_EQ(result.unsafe_keys, std::vector<std::u16string>{u"/9.9.SHA256"});
  EXPECT_FALSE(tree.Exists("mirror"));
}

class PublishServed : public HttpsServerTest {};

TEST_F(PublishServed, AMirrorServedOverHttpsGivesTheGoodCopysBytes) {
  TempTree tree;
  CopySampleInstallation(tree);
  const TestPath mirror = server().Root() + "/published";
  ASSERT_EQ(PublishIn(tree, "game", mirror).status, PublishStatus::kPublished);
  for (const std::string file : {"Tavrin_Data/level0", "1.0.3.sha256"}) {
    platform::HttpsRequest request;
    request.url = server().Url("/files/published/" + file);
    request.ca_file = server().CaFile();
    platform::HttpsResponse response;
    std::string body;
    const platform::Error error =
        platform::HttpsGet(request, &response, [&](const char* bytes, std::size_t count) {
          body.append(bytes, count);
          return true;
        });
    ASSERT_TRUE(error.ok()) << file << ": " << platform::ErrorText(error.code());
    EXPECT_EQ(response.status, 200) << file;
    EXPECT_EQ(body, tree.Read(file == "1.0.3.sha256" ? file : "game/" + file)) << file;
  }
}

}  // namespace
