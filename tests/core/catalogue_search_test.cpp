// The search for the release catalogues' folder: its order, what counts as a catalogue, and the
// program's own folder as the platform layer finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "support/temp_tree.h"
#include "verify/catalogue_search.h"

namespace {

// The folders the search is given, as named inside the test's tree: the current folder, the
// program's, and the catalogues' folders below two data folders ("home" and "usr").
const char* kCurrent = "current";
const char* kProgram = "program";
const char* kHomeCatalogues = "home/tavrin-doctor/catalogues";
const char* kUsrCatalogues = "usr/tavrin-doctor/catalogues";

struct SearchCase {
  const char* name;
  std::vector<std::string> files;  // written into the tree (releases and others)
  bool program_known;              // the system says where the program is
  const char* chosen;
  std::vector<const char*> searched;
};

TEST(CatalogueSearch, FirstFolderHoldingAReleaseCatalogueWinsInOrder) {
  const SearchCase cases[] = {
      {"the current folder before every other",
       {"current/1.0.3", "program/1.0.0", "home/tavrin-doctor/catalogues/1.0.3"},
       true,
       kCurrent,
       {kCurrent}},
      {"the program's folder when the current one holds no release's catalogue",
       {"current/checkfile.dat", "current/1.0.9", "program/1.0.1",
        "usr/tavrin-doctor/catalogues/1.0.3"},
       true,
       kProgram,
       {kCurrent, kProgram}},
      {"a folder named as a release is no catalogue",
       {"current/1.0.3/inside", "program/1.0.2/inside", "usr/tavrin-doctor/catalogues/1.0.2"},
       true,
       kUsrCatalogues,
       {kCurrent, kProgram, kHomeCatalogues, kUsrCatalogues}},
      {"the data home before the system's data folders",
       {"home/tavrin-doctor/catalogues/1.0.0", "usr/tavrin-doctor/catalogues/1.0.3"},
       true,
       kHomeCatalogues,
       {kCurrent, kProgram, kHomeCatalogues}},
      {"a catalogue directly in a data folder is not looked for",
       {"home/1.0.3", "usr/tavrin-doctor/catalogues/1.0.3"},
       true,
       kUsrCatalogues,
       {kCurrent, kProgram, kHomeCatalogues, kUsrCatalogues}},
      {"an unknown program folder is passed over",
       {"usr/tavrin-doctor/catalogues/1.0.1"},
       false,
       kUsrCatalogues,
       {kCurrent, kHomeCatalogues, kUsrCatalogues}},
      {"none found: the current folder, after every other was searched",
       {"current/1.0.4", "program/readme.txt"},
       true,
       kCurrent,
       {kCurrent, kProgram, kHomeCatalogues, kUsrCatalogues}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.MakeDir(kCurrent);
    tree.MakeDir(kProgram);
    for (const std::string& file : c.files) tree.Write(file, "catalogue bytes");
    const std::vector<platform::NativePath> candidates = verify::CatalogueFolderCandidates(
        tree.Path(kCurrent),
        c.program_known ? platform::NativePath(tree.Path(kProgram)) : platform::NativePath(),
        {tree.Path("home"), tree.Path("usr")});
    const verify::CatalogueSearch search =
        verify::SearchCatalogueFolders(candidates, verify::StandardVersionTable());
    EXPECT_EQ(search.folder, platform::NativePath(tree.Path(c.chosen)));
    std::vector<platform::NativePath> searched;
    for (const char* folder : c.searched) searched.push_back(tree.Path(folder));
    EXPECT_EQ(search.searched, searched);
  }
}

TEST(CatalogueSearch, ANamedFolderIsUsedAsGivenWithoutSearching) {
  const verify::CatalogueSearch search = verify::ChooseCatalogueFolder(
      TAVRIN_NATIVE("no/such/folder"), verify::StandardVersionTable());
  EXPECT_EQ(search.folder, TAVRIN_NATIVE("no/such/folder"));
  EXPECT_TRUE(search.searched.empty());
}

// A command's one call: the shipped releases, with the folder the user named used as given, or
// with the search that starts from the current folder when none was named.
TEST(ReleaseCatalogues, TheShippedReleasesWithTheNamedFolderOrTheSearch) {
  const verify::VersionTable shipped = verify::StandardVersionTable();
  const verify::CatalogueSearch from_here = verify::SearchCatalogues(TAVRIN_NATIVE("."), shipped);
  struct Case {
    platform::NativePath named;
    platform::NativePath folder;
    std::vector<platform::NativePath> searched;
  };
  const Case cases[] = {
      {TAVRIN_NATIVE("no/such/folder"), TAVRIN_NATIVE("no/such/folder"), {}},
      {TAVRIN_NATIVE(""), from_here.folder, from_here.searched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToDisplay(c.named));
    const verify::ReleaseCatalogues found = verify::FindReleaseCatalogues(c.named);
    EXPECT_EQ(found.versions, shipped);
    EXPECT_EQ(found.search.folder, c.folder);
    EXPECT_EQ(found.search.searched, c.searched);
  }
  EXPECT_EQ(from_here.searched.front(), TAVRIN_NATIVE("."));
}

TEST(CatalogueSearch, OnlyReleasesTheTableKnowsCount) {
  TempTree tree;
  tree.Write("1.0.2", "catalogue bytes");
  EXPECT_TRUE(verify::HoldsReleaseCatalogue(tree.root(), verify::StandardVersionTable()));
  EXPECT_FALSE(verify::HoldsReleaseCatalogue(tree.root(), {{1, "1.0.3"}}));
  EXPECT_TRUE(verify::HoldsReleaseCatalogue(tree.root(), {{1, "1.0.3"}, {2, "1.0.2"}}));
}

// The program's folder is where the running program lies: this test program's own file is in it.
TEST(ProgramDirectory, HoldsTheRunningProgram) {
  const platform::NativePath folder = platform::ProgramDirectory();
  ASSERT_FALSE(folder.empty());
  const platform::NativePath separator = TAVRIN_NATIVE("/");
  EXPECT_NE(folder.back(), separator.front()) << "no trailing separator";
  EXPECT_EQ(platform::KindOf(folder + separator + platform::FromUtf8(TAVRIN_CORE_TESTS_FILE)),
            platform::PathKind::kRegular);
}

}  // namespace
