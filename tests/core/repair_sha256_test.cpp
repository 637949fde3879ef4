// What the release's SHA-256 list adds to repair, pack and verify: a copy forged to the
// catalogue's CRC-32 is never installed or packed and is found by verify --sha256; without a list
// a folder is used by CRC-32 alone and a pack only when trusted; a catalogue lacking listed files
// is damaged.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "checksum/crc32.h"
#include "repair/pack_manifest.h"
#include "repair/pack_writer.h"
#include "repair/repair.h"
#include "support/archive_forge.h"
#include "support/forge_crc.h"
#include "support/temp_tree.h"
#include "verify/installation.h"

namespace {

using repair::RepairOutcome;

const std::string kA = "the release's a.txt";
const std::string kB = "the release's b.bin";
// Someone else's program, given a.txt's CRC-32 by four appended bytes.
const std::string kForged =
    WithCrc("someone else's program", checksum::Crc32Of(kA.data(), kA.size()));

std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

checksum::Sha256Digest Sha(const std::string& bytes) {
  return checksum::Sha256Of(bytes.data(), bytes.size());
}

std::string ListOf(const std::map<std::u16string, std::string>& files) {
  std::string text;
  for (const auto& [key, bytes] : files) text += *catalogue::Sha256ListLine(key, Sha(bytes)) + "\n";
  return text;
}

// start/ holds catalogue 1.0.3 (/a.txt, /b.bin) and its list; game/ has a.txt missing; forged/
// holds a forged a.txt, good/ the release's.
void MakeInstallations(const TempTree& tree) {
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue({{u"/a.txt", Crc(kA)}, {u"/b.bin", Crc(kB)}}));
  tree.Write("start/1.0.3.sha256", ListOf({{u"/a.txt", kA}, {u"/b.bin", kB}}));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("game/b.bin", kB);
  tree.Write("forged/a.txt", kForged);
  tree.Write("good/a.txt", kA);
  tree.Write("good/b.bin", kB);
}

repair::RepairResult RepairFrom(const TempTree& tree, const std::string& source,
                                repair::RepairOptions options = {}) {
  return repair::RepairFrom(tree.Path("game"), verify::CatalogueSearch{tree.Path("start"), {}},
                            verify::StandardVersionTable(), tree.Path(source), options);
}

// A pack of the older form (CRC-32s only), as anyone can make one with a zip tool.
std::string CrcOnlyPack(const std::string& a_bytes) {
  repair::PackManifest manifest{"1.0.3", {{u"/a.txt", {Crc(a_bytes), {}}}}};
  return ZipOf({{repair::kManifestName, {repair::ManifestText(manifest)}}, {"a.txt", {a_bytes}}});
}

TEST(RepairSha256, ACopyForgedToTheCatalogueCrcIsNeverInstalled) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("forged.zip", CrcOnlyPack(kForged));
  ASSERT_EQ(Crc(kForged), Crc(kA));
  for (const char* source : {"forged", "forged.zip"}) {
    for (const bool dry_run : {false, true}) {
      SCOPED_TRACE(std::string(source) + (dry_run ? " (dry run)" : ""));
      repair::RepairOptions options;
      options.dry_run = dry_run;
      const repair::RepairResult result = RepairFrom(tree, source, options);
      ASSERT_EQ(result.status, repair::RepairStatus::kRan);
      ASSERT_EQ(result.files.size(), 1u);
      const repair::FileRepair& file = result.files.front();
      EXPECT_EQ(file.outcome, RepairOutcome::kSourceDiffers);
      EXPECT_EQ(file.checked_by, repair::CheckedBy::kSha256);
      EXPECT_EQ(file.source_crc, file.expected) << "the CRC-32 matched";
      EXPECT_EQ(file.expected_sha256, Sha(kA));
      EXPECT_EQ(file.source_sha256, Sha(kForged));
      EXPECT_FALSE(result.crc32_only);
      EXPECT_FALSE(tree.Exists("game/a.txt"));
      EXPECT_EQ(tree.Names("game"), (std::vector<std::string>{"Launcher.tav", "b.bin"}));
    }
  }
  const repair::RepairResult good = RepairFrom(tree, "good");
  ASSERT_EQ(good.files.size(), 1u);
  EXPECT_EQ(good.files.front().outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(good.files.front().checked_by, repair::CheckedBy::kSha256);
  EXPECT_EQ(tree.Read("game/a.txt"), kA);
  EXPECT_TRUE(good.ok());
}

TEST(RepairSha256, WithoutAListAFolderIsTakenByCrcAndAPackOnlyWhenTrusted) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Remove("start/1.0.3.sha256");
  tree.Write("good.zip", CrcOnlyPack(kA));

  const repair::RepairResult pack = RepairFrom(tree, "good.zip");
  EXPECT_EQ(pack.status, repair::RepairStatus::kPackWithoutSha256List);
  EXPECT_EQ(pack.before.sha256_list_read.status, catalogue::ListStatus::kMissing);
  EXPECT_FALSE(pack.crc32_only) << "nothing was checked at all";
  EXPECT_FALSE(tree.Exists("game/a.txt"));

  repair::RepairOptions trusted;
  trusted.trust_pack = true;
  trusted.dry_run = true;
  const repair::RepairResult plan = RepairFrom(tree, "good.zip", trusted);
  ASSERT_EQ(plan.status, repair::RepairStatus::kRan);
  EXPECT_TRUE(plan.crc32_only);
  EXPECT_EQ(plan.files.front().outcome, RepairOutcome::kWouldRepair);
  EXPECT_EQ(plan.files.front().checked_by, repair::CheckedBy::kCrc32);

  const repair::RepairResult folder = RepairFrom(tree, "good");
  ASSERT_EQ(folder.status, repair::RepairStatus::kRan);
  EXPECT_TRUE(folder.crc32_only);
  EXPECT_EQ(folder.files.front().outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(tree.Read("game/a.txt"), kA);
}

TEST(RepairSha256, AFileTheListLacksIsRefusedByName) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("start/1.0.3.sha256", ListOf({{u"/b.bin", kB}}));
  const repair::RepairResult result = RepairFrom(tree, "good");
  ASSERT_EQ(result.status, repair::RepairStatus::kRan);
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files.front().outcome, RepairOutcome::kFailed);
  EXPECT_EQ(result.files.front().failure, repair::RepairFailure::kNotInSha256List);
  EXPECT_EQ(result.before.list_lacks, 1u);
  EXPECT_FALSE(tree.Exists("game/a.txt"));
}

TEST(RepairSha256, APacksClaimsAreCheckedAgainstTheList) {
  TempTree tree;
  MakeInstallations(tree);
  // The manifest claims the forged bytes' SHA-256: refused before anything is read.
  repair::PackManifest claims{"1.0.3", {{u"/a.txt", {Crc(kA), Sha(kForged)}}}};
  tree.Write("claims.zip", ZipOf({{repair::kManifestName, {repair::ManifestText(claims)}},
                                  {"a.txt", {kForged}}}));
  const repair::RepairResult result = RepairFrom(tree, "claims.zip");
  ASSERT_EQ(result.refused.size(), 1u);
  EXPECT_EQ(result.refused.front().reason, repair::Refusal::kDiffersFromList);
  EXPECT_EQ(result.refused.front().sha256, Sha(kForged));
  EXPECT_EQ(result.refused.front().expected_sha256, Sha(kA));
  EXPECT_EQ(result.files.front().outcome, RepairOutcome::kNoSource);
  // The manifest tells the truth about the release but the entry holds other bytes.
  repair::PackManifest lies{"1.0.3", {{u"/a.txt", {Crc(kA), Sha(kA)}}}};
  tree.Write("lies.zip",
             ZipOf({{repair::kManifestName, {repair::ManifestText(lies)}}, {"a.txt", {kForged}}}));
  const repair::RepairResult copied = RepairFrom(tree, "lies.zip");
  EXPECT_TRUE(copied.refused.empty());
  EXPECT_EQ(copied.files.front().outcome, RepairOutcome::kSourceDiffers);
  EXPECT_FALSE(tree.Exists("game/a.txt"));
}

repair::PackWriteResult Pack(const TempTree& tree, const std::string& from) {
  repair::PackRequest request;
  request.good_game = tree.Path(from);
  request.catalogue_folder = tree.Path("start");
  request.release = "1.0.3";
  request.keys = {u"/a.txt"};
  request.output = tree.Path("fix.zip");
  return repair::WritePack(request);
}

TEST(PackSha256, RecordsEachFilesSha256AndRefusesAForgedGoodCopy) {
  TempTree tree;
  MakeInstallations(tree);
  const repair::PackWriteResult forged = Pack(tree, "forged");
  EXPECT_EQ(forged.status, repair::PackWriteStatus::kFilesNotGood);
  ASSERT_EQ(forged.files.size(), 1u);
  EXPECT_EQ(forged.files.front().outcome, repair::PackFileOutcome::kDiffersSha256);
  EXPECT_EQ(forged.files.front().actual_sha256, Sha(kForged));
  EXPECT_FALSE(tree.Exists("fix.zip"));

  const repair::PackWriteResult good = Pack(tree, "good");
  ASSERT_EQ(good.status, repair::PackWriteStatus::kWritten);
  const repair::RepairResult repaired = RepairFrom(tree, "fix.zip");
  EXPECT_TRUE(repaired.ok());
  EXPECT_EQ(tree.Read("game/a.txt"), kA);

  tree.Remove("start/1.0.3.sha256");
  tree.Remove("fix.zip");
  const repair::PackWriteResult unlisted = Pack(tree, "good");
  EXPECT_EQ(unlisted.status, repair::PackWriteStatus::kNoSha256List);
  EXPECT_EQ(unlisted.sha256_list_read.status, catalogue::ListStatus::kMissing);
  EXPECT_FALSE(tree.Exists("fix.zip"));
}

TEST(PackManifestSha256, BothLineFormsRead) {
  const std::string head = "tavrin-doctor repair pack\nrelease 1.0.3\n";
  const std::string sha = checksum::Sha256Hex(Sha(kA));
  const auto manifest = repair::ParseManifest(head + "0000000a " + sha + " /a\n0000000b /b\n");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files.at(u"/a"), (repair::ManifestFile{0xa, Sha(kA)}));
  EXPECT_EQ(manifest->files.at(u"/b"), (repair::ManifestFile{0xb, {}}));
  for (const std::string& bad :
       {"0000000a " + sha.substr(1) + " /a\n", "0000000a " + sha + "/a\n",
        "0000000a " + sha + " a\n", "0000000a " + sha + " " + sha + " /a\n"}) {
    EXPECT_FALSE(repair::ParseManifest(head + bad)) << bad;
  }
}

verify::Verification Verify(const TempTree& tree, bool sha256) {
  verify::VerifyOptions options;
  options.check_sha256 = sha256;
  return verify::VerifyInstallation(tree.Path("game"), tree.Path("start"),
                                    verify::StandardVersionTable(), options, nullptr);
}

TEST(VerifySha256, AFileWithTheRightCrcButOtherBytesDiffers) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("game/a.txt", kForged);
  EXPECT_TRUE(Verify(tree, false).ok()) << "CRC-32 alone cannot tell";
  const verify::Verification checked = Verify(tree, true);
  EXPECT_TRUE(checked.sha256_checked);
  ASSERT_EQ(checked.report.problems.size(), 1u);
  const verify::Problem& problem = checked.report.problems.front();
  EXPECT_EQ(problem.kind, verify::ProblemKind::kDiffering);
  EXPECT_EQ(problem.path, u"/a.txt");
  EXPECT_EQ(problem.expected, problem.actual);
  EXPECT_EQ(problem.expected_sha256, Sha(kA));
  EXPECT_EQ(problem.actual_sha256, Sha(kForged));

  tree.Write("start/1.0.3.sha256", ListOf({{u"/b.bin", kB}}));
  EXPECT_EQ(Verify(tree, true).status, verify::VerifyStatus::kNoSha256List) << "list lacks a.txt";
  tree.Remove("start/1.0.3.sha256");
  EXPECT_EQ(Verify(tree, true).status, verify::VerifyStatus::kNoSha256List);
  EXPECT_TRUE(Verify(tree, false).ok()) << "without --sha256 a missing list changes nothing";
}

TEST(VerifySha256, ACatalogueLackingListedFilesIsDamaged) {
  TempTree tree;
  MakeInstallations(tree);
  tree.Write("game/a.txt", kA);
  // Cut after its first whole record: it still reads whole.
  tree.Write("start/1.0.3", catalogue::SerializeCatalogue({{u"/a.txt", Crc(kA)}}));
  const verify::Verification cut = Verify(tree, false);
  EXPECT_EQ(cut.status, verify::VerifyStatus::kNoCatalogue);
  EXPECT_EQ(cut.catalogue_problem, verify::CatalogueProblem::kLacksListedKeys);
  EXPECT_EQ(cut.catalogue_lacks, 1u);
  EXPECT_EQ(cut.catalogue_lacks_first, u"/b.bin");
  EXPECT_TRUE(cut.report.problems.empty()) << "nothing is checked against part of a catalogue";
}

TEST(VerifySha256, KeysOrderedDifferentlyInUtf16AndUtf8AreStillMatched) {
  // U+1F600 (a surrogate pair) sorts below U+E000 in UTF-16, above it in UTF-8.
  const std::u16string emoji = u"/\U0001F600.txt", private_use = u"/\uE000.txt";
  const std::string e = "emoji", p = "private use";
  const struct {
    const char* name;
    std::map<std::u16string, std::string> listed;
    std::uint64_t catalogue_lacks, list_lacks;
  } cases[] = {
      {"the same keys", {{emoji, e}, {private_use, p}}, 0, 0},
      {"the list lacks one", {{private_use, p}}, 0, 1},
      {"the catalogue lacks one", {{emoji, e}, {private_use, p}, {u"/z", "z"}}, 1, 0},
  };
  for (const auto& c : cases) {
    TempTree tree;
    tree.Write("start/1.0.3",
               catalogue::SerializeCatalogue({{emoji, Crc(e)}, {private_use, Crc(p)}}));
    tree.Write("start/1.0.3.sha256", ListOf(c.listed));
    tree.Write("game/Launcher.tav", "1.0.3");
    const verify::Verification result = Verify(tree, false);
    EXPECT_EQ(result.catalogue_lacks, c.catalogue_lacks) << c.name;
    EXPECT_EQ(result.list_lacks, c.list_lacks) << c.name;
  }
}

}  // namespace
