// Repair packs: the manifest and entry names, a pack written from a good installation and used to
// repair, hostile and damaged packs, and packs that must not be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "platform/path_text.h"
#include "repair/pack_manifest.h"
#include "repair/pack_writer.h"
#include "repair/repair.h"
#include "support/archive_forge.h"
#include "support/temp_tree.h"

namespace {

using repair::Refusal;
using repair::RepairOutcome;
using repair::RepairStatus;

const std::string kA = "abc";
const std::string kB = "the second file";
const std::string kC = "a third, never broken";

std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

struct FaultsCleared {
  ~FaultsCleared() { platform::Faults() = {}; }
};

// The SHA-256 list of files (key -> bytes), as the publisher ships it.
std::string Sha256ListOf(const std::map<std::u16string, std::string>& files) {
  std::string text;
  for (const auto& [key, bytes] : files) {
    text += *catalogue::Sha256ListLine(key, checksum::Sha256Of(bytes.data(), bytes.size())) + "\n";
  }
  return text;
}

// start/1.0.3 names /a.txt, /sub/b.bin and /c.dat, start/1.0.3.sha256 lists them; good/ holds all
// three as catalogued; game/ (marker 1.0.3) has a.txt changed and sub/b.bin missing.
void MakeInstallations(const TempTree& tree) {
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue(
                 {{u"/a.txt", Crc(kA)}, {u"/sub/b.bin", Crc(kB)}, {u"/c.dat", Crc(kC)}}));
  tree.Write("start/1.0.3.sha256",
             Sha256ListOf({{u"/a.txt", kA}, {u"/sub/b.bin", kB}, {u"/c.dat", kC}}));
  tree.Write("good/a.txt", kA);
  tree.Write("good/sub/b.bin", kB);
  tree.Write("good/c.dat", kC);
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("game/a.txt", "changed");
  tree.Write("game/c.dat", kC);
}

repair::PackWriteResult Pack(const TempTree& tree, const std::vector<std::u16string>& keys,
                             const std::string& release = "1.0.3") {
  repair::PackRequest request;
  request.good_game = tree.Path("good");
  request.catalogue_folder = tree.Path("start");
  request.release = release;
  request.keys = keys;
  request.output = tree.Path("out/fix.zip");
  tree.MakeDir("out");
  return repair::WritePack(request);
}

repair::RepairResult RepairFrom(const TempTree& tree, const std::string& pack,
                                bool dry_run = false) {
  repair::RepairOptions options;
  options.dry_run = dry_run;
  return repair::RepairFrom(tree.Path("game"), verify::CatalogueSearch{tree.Path("start"), {}},
                            verify::StandardVersionTable(), tree.Path(pack), options);
}

// A manifest of the older form, CRC-32s only, as packs were made before SHA-256 was recorded.
std::string Manifest(const std::string& release,
                     const std::map<std::u16string, std::uint32_t>& files) {
  repair::PackManifest manifest{release, {}};
  for (const auto& [key, crc] : files) manifest.files.emplace(key, repair::ManifestFile{crc, {}});
  return repair::ManifestText(manifest);
}

// The game folder's files the tests look at, with their bytes ("-" for none).
std::vector<std::string> GameFiles(const TempTree& tree) {
  std::vector<std::string> files;
  for (const char* name : {"game/a.txt", "game/sub/b.bin", "game/c.dat"}) {
    files.push_back(tree.Exists(name) ? tree.Read(name) : "-");
  }
  return files;
}

TEST(PackManifest, ReadsBackWhatItWrites) {
  const repair::PackManifest written{
      "1.0.3",
      {{u"/Tavrin_Data/level0", {0xf55f32c7u, checksum::Sha256Of("level", 5)}},
       {u"/存档/说明 文件.txt", {0x00000001u, {}}}}};
  const std::string text = repair::ManifestText(written);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "tavrin-doctor repair pack\nrelease 1.0.3\n");
  const std::optional<repair::PackManifest> read = repair::ParseManifest(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->release, written.release);
  EXPECT_EQ(read->files, written.files);
  // A manifest edited on Windows keeps its meaning.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::optional<repair::PackManifest> from_crlf = repair::ParseManifest(crlf);
  ASSERT_TRUE(from_crlf);
  EXPECT_EQ(from_crlf->files, written.files);
}

TEST(PackManifest, RefusesWhatIsNotOne) {
  const std::string head = "tavrin-doctor repair pack\nrelease 1.0.3\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another first line", "repair pack\nrelease 1.0.3\n"},
      {"no release", "tavrin-doctor repair pack\n"},
      {"an empty release", "tavrin-doctor repair pack\nrelease \n"},
      {"a release beyond single bytes", "tavrin-doctor repair pack\nrelease 版本\n"},
      {"a short CRC-32", head + "f55f32c /a\n"},
      {"a CRC-32 that is no number", head + "f55f32cx /a\n"},
      {"a key without its /", head + "f55f32c7 a\n"},
      {"a key climbing out", head + "f55f32c7 /../a\n"},
      {"a key listed twice", head + "00000001 /a\n00000002 /a\n"},
      {"a blank line between", head + "00000001 /a\n\n00000002 /b\n"},
      {"bytes that are not UTF-8", head + "00000001 /\xff\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(repair::ParseManifest(c.text)) << c.name;
  }
}

TEST(PackEntryNames, OnlyPlainRelativeNamesStandForKeys) {
  const struct {
    std::string name;
    std::optional<std::u16string> key;
  } cases[] = {
      {"Tavrin_Data/level0", u"/Tavrin_Data/level0"},
      {"存档/说明 文件.txt", u"/存档/说明 文件.txt"},
      {"../evil.dll", std::nullopt},
      {"Tavrin_Data/../../evil.dll", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"C:/Windows/evil.dll", std::nullopt},
      {"C:evil.dll", std::nullopt},
      {"a.txt:hidden", std::nullopt},
      {"a\\..\\evil.dll", std::nullopt},
      {"./a.txt", std::nullopt},
      {"a//b", std::nullopt},
      {"sub/", std::nullopt},
      {"", std::nullopt},
      {"line\nbreak", std::nullopt},
      {"\xc3\x28", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repair::KeyOfEntryName(c.name), c.key) << c.name;
    if (c.key) {
      EXPECT_EQ(repair::EntryNameOf(*c.key), c.name);
    }
  }
  EXPECT_FALSE(repair::EntryNameOf(u"/a\xd800"));  // an unpaired surrogate names no entry
  EXPECT_FALSE(repair::EntryNameOf(u"no-slash"));
}

TEST(RepairPackRoundTrip, APackMadeFromAGoodCopyRepairsTheGame) {
  TempTree tree;
  MakeInstallations(tree);
  const repair::PackWriteResult packed = Pack(tree, {u"/sub/b.bin", u"/a.txt", u"/a.txt"});
  ASSERT_EQ(packed.status, repair::PackWriteStatus::kWritten);
  ASSERT_EQ(packed.files.size(), 2u);  // the repeat packed once, in key order
  EXPECT_EQ(packed.files[0].key, u"/a.txt");
  EXPECT_EQ(packed.bytes, kA.size() + kB.size());

  const std::vector<std::string> broken = GameFiles(tree);
  const repair::RepairResult plan = RepairFrom(tree, "out/fix.zip", true);
  ASSERT_EQ(plan.files.size(), 2u);
  for (const repair::FileRepair& file : plan.files) {
    EXPECT_EQ(file.outcome, RepairOutcome::kWouldRepair);
  }
  EXPECT_EQ(GameFiles(tree), broken);
  EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup"));

  const repair::RepairResult result = RepairFrom(tree, "out/fix.zip");
  EXPECT_EQ(result.status, RepairStatus::kRan);
  EXPECT_EQ(result.pack_release, "1.0.3");
  EXPECT_TRUE(result.refused.empty());
  for (const repair::FileRepair& file : result.files) {
    EXPECT_EQ(file.outcome, RepairOutcome::kRepaired);
  }
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(GameFiles(tree), (std::vector<std::string>{kA, kB, kC}));

  const repair::RepairResult again = RepairFrom(tree, "out/fix.zip");
  EXPECT_TRUE(again.ok());
  EXPECT_TRUE(again.files.empty());
}

TEST(RepairPackScreening, EntriesThatCouldLeaveTheGameOrDoNotMatchAreRefusedAndNamed) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("game/c.dat", "also changed");
  std::map<std::u16string, std::uint32_t> listed = {
      {u"/a.txt", Crc(kA)},       // the one good entry
      {u"/sub/b.bin", Crc(kB)},   // stored with other bytes
      {u"/extra.dll", Crc("x")},  // no file of the release
      {u"/c.dat", Crc("other")},  // the manifest disagrees with the catalogue
      {u"/dup.txt", Crc("d")},
  };
  const std::string pack = ZipOf({
      {repair::kManifestName, {Manifest("1.0.3", listed)}},
      {"a.txt", {kA}},
      {"../evil.dll", {"evil"}},
      {"/tmp/evil.dll", {"evil"}},
      {"C:/evil.dll", {"evil"}},
      {"sub/../../evil.dll", {"evil"}},
      {"unlisted.txt", {"u"}},
      {"sub/b.bin", {"wrong bytes"}},
      {"extra.dll", {"x"}},
      {"c.dat", {"other"}},
      {"dup.txt", {"d"}},
      {"dup.txt", {"d"}},
  });
  tree.Write("hostile.zip", pack);

  const repair::RepairResult result = RepairFrom(tree, "hostile.zip");
  ASSERT_EQ(result.status, RepairStatus::kRan);
  std::map<std::string, Refusal> refused;
  for (const repair::RefusedEntry& entry : result.refused) refused[entry.name] = entry.reason;
  const std::map<std::string, Refusal> expected = {
      {"../evil.dll", Refusal::kOutsideGame},    {"/tmp/evil.dll", Refusal::kOutsideGame},
      {"C:/evil.dll", Refusal::kOutsideGame},    {"sub/../../evil.dll", Refusal::kOutsideGame},
      {"unlisted.txt", Refusal::kNotInManifest}, {"sub/b.bin", Refusal::kDiffersFromManifest},
      {"extra.dll", Refusal::kNotInCatalogue},   {"c.dat", Refusal::kDiffersFromCatalogue},
      {"dup.txt", Refusal::kDuplicate},
  };
  EXPECT_EQ(refused, expected);
  for (const repair::RefusedEntry& entry : result.refused) {
    if (entry.name == "sub/b.bin") {
      EXPECT_EQ(entry.crc, Crc("wrong bytes"));
      EXPECT_EQ(entry.expected, Crc(kB));
    }
    if (entry.name == "c.dat") {
      EXPECT_EQ(entry.crc, Crc("other"));
      EXPECT_EQ(entry.expected, Crc(kC));
    }
  }
  // Only the good entry was taken; the refused ones were not, whatever the names said.
  EXPECT_EQ(GameFiles(tree), (std::vector<std::string>{kA, "-", "also changed"}));
  EXPECT_FALSE(tree.Exists("evil.dll"));
  EXPECT_FALSE(tree.Exists("game/extra.dll"));
  EXPECT_FALSE(tree.Exists("game/unlisted.txt"));
  for (const repair::FileRepair& file : result.files) {
    EXPECT_EQ(file.outcome,
              file.key == u"/a.txt" ? RepairOutcome::kRepaired : RepairOutcome::kNoSource)
        << platform::ToDisplay(file.key);
  }
  EXPECT_FALSE(result.ok());
}

// A zip bomb's trick in a pack: a second record pointing at the first's data. Neither entry is
// taken, each is refused and named; the pack's other entries are.
TEST(RepairPackScreening, EntriesWhoseDataOverlapAreRefused) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("game/c.dat", "also changed");
  const std::string pack = ZipOf({
      {repair::kManifestName,
       {Manifest("1.0.3", {{u"/a.txt", Crc(kA)}, {u"/c.dat", Crc(kA)}, {u"/sub/b.bin", Crc(kB)}})}},
      {"a.txt", {kA}},
      {"c.dat", {""}, true, false, false, 1},
      {"sub/b.bin", {kB}},
  });
  tree.Write("bomb.zip", pack);
  const repair::RepairResult result = RepairFrom(tree, "bomb.zip");
  ASSERT_EQ(result.status, RepairStatus::kRan);
  std::map<std::string, Refusal> refused;
  for (const repair::RefusedEntry& entry : result.refused) refused[entry.name] = entry.reason;
  EXPECT_EQ(refused, (std::map<std::string, Refusal>{{"a.txt", Refusal::kOverlapping},
                                                     {"c.dat", Refusal::kOverlapping}}));
  EXPECT_EQ(GameFiles(tree), (std::vector<std::string>{"changed", kB, "also changed"}));
}

TEST(RepairPackRoundTrip, EntriesWhoseSizesStandInZip64FieldsAreReadWhole) {
  // As an archiver writes a file of 4 GiB or more: the headers' sizes 0xFFFFFFFF, the real ones
  // in zip64 extra fields. A reader that misses them reads 4 GiB - 1 bytes, or none at all.
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("pack.zip",
             ZipOf({{repair::kManifestName,
                     {Manifest("1.0.3", {{u"/a.txt", Crc(kA)}, {u"/sub/b.bin", Crc(kB)}})},
                     true,
                     false,
                     true},
                    {"a.txt", {kA}, true, false, true},
                    {"sub/b.bin", {kB}, false, false, true}}));
  const repair::RepairResult result = RepairFrom(tree, "pack.zip");
  EXPECT_EQ(result.status, RepairStatus::kRan);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(GameFiles(tree), (std::vector<std::string>{kA, kB, kC}));
}

TEST(RepairPackScreening, APackThatCannotBeUsedChangesNothing) {
  const std::string good_manifest = Manifest("1.0.3", {{u"/a.txt", Crc(kA)}});
  const std::string whole = ZipOf({{repair::kManifestName, {good_manifest}}, {"a.txt", {kA}}});
  const struct {
    const char* name;
    std::string bytes;
    RepairStatus status;
  } cases[] = {
      {"a text file", "a.txt abc\n", RepairStatus::kNotAPack},
      {"a zip without a manifest", ZipOf({{"a.txt", {kA}}}), RepairStatus::kNotAPack},
      {"a manifest that is none", ZipOf({{repair::kManifestName, {"hello"}}, {"a.txt", {kA}}}),
       RepairStatus::kDamagedManifest},
      {"two manifests",
       ZipOf({{repair::kManifestName, {good_manifest}},
              {repair::kManifestName, {good_manifest}},
              {"a.txt", {kA}}}),
       RepairStatus::kDamagedManifest},
      {"a manifest whose data another entry shares",
       ZipOf({{repair::kManifestName, {good_manifest}},
              {"tavrin-doctor-pack.bin", {""}, true, false, false, 0},
              {"a.txt", {kA}}}),
       RepairStatus::kDamagedManifest},
      {"a cut archive", whole.substr(0, whole.size() - 30), RepairStatus::kSourceUnreadable},
      {"a pack for another release",
       ZipOf(
           {{repair::kManifestName, {Manifest("1.0.2", {{u"/a.txt", Crc(kA)}})}}, {"a.txt", {kA}}}),
       RepairStatus::kPackForOtherRelease},
  };
  for (const auto& c : cases) {
    TempTree tree;
    MakeInstallations(tree);
    tree.Write("pack.zip", c.bytes);
    const repair::RepairResult result = RepairFrom(tree, "pack.zip");
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(GameFiles(tree), (std::vector<std::string>{"changed", "-", kC})) << c.name;
    EXPECT_FALSE(tree.Exists("game/.tavrin-doctor-backup")) << c.name;
    if (c.status == RepairStatus::kPackForOtherRelease) {
      EXPECT_EQ(result.pack_release, "1.0.2");
    }
  }
}

TEST(RepairPackScreening, AnEntryWhoseBytesWereDamagedReplacesNothing) {
  TempTree tree;
  MakeInstallations(tree);
  const std::string good = std::string(4000, 'g');
  tree.Write("start/1.0.3", catalogue::SerializeCatalogue({{u"/a.txt", Crc(good)}}));
  tree.Write("start/1.0.3.sha256", Sha256ListOf({{u"/a.txt", good}}));
  // Stored, so that its bytes stand in the archive as they are: one changed after the archive's
  // directory recorded the right CRC-32.
  std::string pack = ZipOf({{repair::kManifestName, {Manifest("1.0.3", {{u"/a.txt", Crc(good)}})}},
                            {"a.txt", {good}, false}});
  const std::size_t data = pack.find(good);
  ASSERT_NE(data, std::string::npos);
  pack[data + 2000] = 'X';
  tree.Write("pack.zip", pack);

  const repair::RepairResult result = RepairFrom(tree, "pack.zip");
  ASSERT_EQ(result.files.size(), 1u);
  const repair::FileRepair& file = result.files.front();
  EXPECT_NE(file.outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(tree.Read("game/a.txt"), "changed");
  EXPECT_EQ(tree.Names("game"), (std::vector<std::string>{"Launcher.tav", "a.txt", "c.dat"}));
}

TEST(WritePack, WritesNoPackUnlessEveryFileIsAGoodCopy) {
  const struct {
    const char* name;
    std::function<void(const TempTree&)> spoil;
    std::vector<std::u16string> keys;
    repair::PackWriteStatus status;
    repair::PackFileOutcome outcome;  // of /a.txt, or of the one key
  } cases[] = {
      {"a good copy that is not",
       [](const TempTree& t) { t.Write("good/a.txt", "abd"); },
       {u"/a.txt", u"/c.dat"},
       repair::PackWriteStatus::kFilesNotGood,
       repair::PackFileOutcome::kDiffers},
      {"a file the good copy lacks",
       [](const TempTree& t) { t.Remove("good/a.txt"); },
       {u"/a.txt", u"/c.dat"},
       repair::PackWriteStatus::kFilesNotGood,
       repair::PackFileOutcome::kMissing},
      {"a key the catalogue does not name",
       [](const TempTree&) {},
       {u"/not-catalogued"},
       repair::PackWriteStatus::kFilesNotGood,
       repair::PackFileOutcome::kNotInCatalogue},
      {"no key",
       [](const TempTree&) {},
       {},
       repair::PackWriteStatus::kNothingToPack,
       repair::PackFileOutcome::kPacked},
  };
  for (const auto& c : cases) {
    TempTree tree;
    MakeInstallations(tree);
    c.spoil(tree);
    tree.Write("out/fix.zip", "the pack of yesterday");
    const repair::PackWriteResult result = Pack(tree, c.keys);
    EXPECT_EQ(result.status, c.status) << c.name;
    if (!result.files.empty()) {
      EXPECT_EQ(result.files.front().outcome, c.outcome) << c.name;
    }
    EXPECT_EQ(tree.Read("out/fix.zip"), "the pack of yesterday") << c.name;
    EXPECT_EQ(tree.Names("out"), std::vector<std::string>{"fix.zip"}) << c.name;
  }
}

TEST(WritePack, NamesWhatItCannotPackFrom) {
  TempTree tree;
  MakeInstallations(tree);
  EXPECT_EQ(Pack(tree, {u"/a.txt"}, "1.0.2").status, repair::PackWriteStatus::kNoCatalogue);
  EXPECT_EQ(Pack(tree, {u"/a.txt"}, "../1.0.3").status, repair::PackWriteStatus::kNoCatalogue);
  tree.Remove("good/a.txt");
  tree.Remove("good/c.dat");
  tree.Remove("good/sub/b.bin");
  tree.Remove("good/sub");
  tree.Remove("good");
  tree.Write("good", "a file, not a folder");
  EXPECT_EQ(Pack(tree, {u"/a.txt"}).status, repair::PackWriteStatus::kGoodGameNotFolder);
  EXPECT_FALSE(tree.Exists("out/fix.zip"));
}

TEST(WritePack, AWriteThatFailsPartWayLeavesNoPackAndNoTemporary) {
  const FaultsCleared cleared;
  TempTree tree;
  MakeInstallations(tree);
  tree.MakeDir("out");
  auto calls = std::make_shared<int>(0);
  platform::Faults().fail_write = [calls](platform::ErrorCode* error) {
    if (++*calls < 3) return false;
    *error = ENOSPC;
    return true;
  };
  const repair::PackWriteResult result = Pack(tree, {u"/a.txt", u"/sub/b.bin"});
  EXPECT_EQ(result.status, repair::PackWriteStatus::kWriteFailed);
  EXPECT_EQ(result.error.code(), ENOSPC);
  EXPECT_EQ(result.error.path(), platform::NativePath(tree.Path("out/fix.zip")));
  EXPECT_TRUE(tree.Names("out").empty());
}

}  // namespace
