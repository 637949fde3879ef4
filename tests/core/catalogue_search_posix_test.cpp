// Catalogues of the current folder that another user could have put there: passed over by the
// search, each named with why, while a folder the user named is used as given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_tree.h"
#include "verify/catalogue_search.h"

namespace {

using platform::FileTrust;
constexpr uid_t kNobody = 65534;

struct TrustCase {
  const char* name;
  std::function<int(const TempTree& tree)> plant;  // 0 when the change could be made
  FileTrust expected;
};

// The current folder holds releases 1.0.2 and 1.0.3, the program's folder 1.0.3; the planting
// makes 1.0.3 in the current folder (or the folder itself) untrusted.
TEST(CatalogueTrust, AnUntrustedCatalogueInTheCurrentFolderIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const auto file = [](const TempTree& t) { return t.Path("current/1.0.3"); };
  const TrustCase cases[] = {
      {"owned by another user",
       [&](const TempTree& t) { return chown(file(t).c_str(), kNobody, 0); },
       FileTrust::kOtherOwner},
      {"writable by others", [&](const TempTree& t) { return chmod(file(t).c_str(), 0646); },
       FileTrust::kWritableByOthers},
      {"writable by a group not the user's own",
       [&](const TempTree& t) {
         return chown(file(t).c_str(), static_cast<uid_t>(-1), kNobody) ||
                chmod(file(t).c_str(), 0664);
       },
       FileTrust::kWritableByOthers},
      {"its folder owned by another user",
       [](const TempTree& t) { return chown(t.Path("current").c_str(), kNobody, 0); },
       FileTrust::kFolderOtherOwner},
      {"a link of another user's, to root's file",
       [&](const TempTree& t) {
         const std::string name = file(t);
         return unlink(name.c_str()) || symlink(t.Path("program/1.0.3").c_str(), name.c_str()) ||
                lchown(name.c_str(), kNobody, 0);
       },
       FileTrust::kOtherOwner},
      {"a link to a file in a folder of another user's",
       [&](const TempTree& t) {
         const std::string name = file(t);
         return chown(t.Path("elsewhere").c_str(), kNobody, 0) || unlink(name.c_str()) ||
                symlink(t.Path("elsewhere/1.0.3").c_str(), name.c_str());
       },
       FileTrust::kFolderOtherOwner},
      {"its folder writable by others, not sticky",
       [](const TempTree& t) { return chmod(t.Path("current").c_str(), 0777); },
       FileTrust::kFolderWritableByOthers},
  };
  for (const TrustCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("current/1.0.2", "catalogue bytes");
    tree.Write("current/1.0.3", "catalogue bytes");
    tree.Write("program/1.0.3", "catalogue bytes");
    tree.Write("elsewhere/1.0.3", "catalogue bytes");
    ASSERT_EQ(c.plant(tree), 0);
    EXPECT_EQ(platform::TrustOf(tree.Path("current/1.0.3")), c.expected);
    const verify::CatalogueSearch search = verify::SearchCatalogueFolders(
        {tree.Path("current"), tree.Path("program")}, verify::StandardVersionTable());
    EXPECT_EQ(search.folder, tree.Path("program")) << "the search goes on to the next folder";
    EXPECT_EQ(search.searched,
              (std::vector<platform::NativePath>{tree.Path("current"), tree.Path("program")}));
    const bool folder_wide = std::string(c.name).rfind("its folder", 0) == 0;
    std::vector<platform::NativePath> named;
    for (const verify::PassedOverCatalogue& passed : search.passed_over) {
      named.push_back(passed.catalogue);
      EXPECT_EQ(passed.reason, c.expected);
    }
    std::vector<platform::NativePath> expected_named = {tree.Path("current/1.0.3")};
    if (folder_wide) expected_named.insert(expected_named.begin(), tree.Path("current/1.0.2"));
    EXPECT_EQ(named, expected_named);
  }
}

// The user's own files, and root's, are trusted, also writable by the user's own group; so is a
// file of the user's in a sticky folder anyone may write (/tmp): others may add files there but
// not replace this one.
TEST(CatalogueTrust, TheUsersOwnCatalogueIsTakenEvenInAStickyFolder) {
  TempTree tree;
  tree.Write("current/1.0.3", "catalogue bytes");
  tree.Write("program/1.0.3", "catalogue bytes");
  ASSERT_EQ(chmod(tree.Path("current/1.0.3").c_str(), 0444), 0);
  ASSERT_EQ(chmod(tree.Path("current").c_str(), 01777), 0);
  EXPECT_EQ(platform::TrustOf(tree.Path("current/1.0.3")), FileTrust::kTrusted);
  // A private group's write bit (umask 002) lets no one else in.
  ASSERT_EQ(chown(tree.Path("current/1.0.3").c_str(), static_cast<uid_t>(-1), getegid()), 0);
  ASSERT_EQ(chmod(tree.Path("current/1.0.3").c_str(), 0664), 0);
  EXPECT_EQ(platform::TrustOf(tree.Path("current/1.0.3")), FileTrust::kTrusted);
  const verify::CatalogueSearch search = verify::SearchCatalogueFolders(
      {tree.Path("current"), tree.Path("program")}, verify::StandardVersionTable());
  EXPECT_EQ(search.folder, tree.Path("current"));
  EXPECT_TRUE(search.passed_over.empty());
}

// When no other folder holds a catalogue, the passed-over folder is still not read: the next
// one is named as where the catalogue was looked for.
TEST(CatalogueTrust, APassedOverFolderIsNotTheFallback) {
  TempTree tree;
  tree.Write("current/1.0.3", "catalogue bytes");
  tree.MakeDir("program");
  ASSERT_EQ(chmod(tree.Path("current/1.0.3").c_str(), 0666), 0);
  const verify::CatalogueSearch search = verify::SearchCatalogueFolders(
      {tree.Path("current"), tree.Path("program")}, verify::StandardVersionTable());
  EXPECT_EQ(search.folder, tree.Path("program"));
  ASSERT_EQ(search.passed_over.size(), 1u);
  EXPECT_EQ(search.passed_over[0].reason, FileTrust::kWritableByOthers);
  // Named by the user, the same folder is used as given.
  const verify::CatalogueSearch named =
      verify::ChooseCatalogueFolder(tree.Path("current"), verify::StandardVersionTable());
  EXPECT_EQ(named.folder, tree.Path("current"));
  EXPECT_TRUE(named.passed_over.empty());
}

}  // namespace
