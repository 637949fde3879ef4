// The release's SHA-256 list on the command line, as a player, support and an attacker meet it: a
// pack holding a Tavrin.exe forged to the catalogue's CRC-32, verify --sha256, export --sha256
// checked by coreutils' sha256sum, and what repair and pack say when the list is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "repair/pack_manifest.h"
#include "support/archive_forge.h"
#include "support/forge_crc.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/system.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Sha256Hex(const std::string& bytes) {
  return checksum::Sha256Hex(checksum::Sha256Of(bytes.data(), bytes.size()));
}

// Someone else's program with the catalogue's CRC-32 of Tavrin.exe (45c16683).
std::string ForgedExe() { return WithCrc("MZ someone else's program", 0x45c16683); }

// The pack anyone can make with a zip tool: the older manifest form, CRC-32s only.
std::string ForgedPack() {
  const repair::PackManifest manifest{"1.0.3", {{u"/Tavrin.exe", {0x45c16683, {}}}}};
  return ZipOf(
      {{repair::kManifestName, {repair::ManifestText(manifest)}}, {"Tavrin.exe", {ForgedExe()}}});
}

class Sha256Cli : public testing::Test {
 protected:
  void SetUp() override {
    CopySampleInstallation(tree);
    exe = tree.Read("game/Tavrin.exe");
  }
  TempTree tree;
  std::string exe;
};

TEST_F(Sha256Cli, APackWithAForgedTavrinExeInstallsNothing) {
  fs::remove(tree.Path("game/Tavrin.exe"));
  tree.Write("fix.zip", ForgedPack());
  const CliRun run = RunInTree(tree, {"repair", "game", "--from", "fix.zip"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "副本不一致 /Tavrin.exe 45c16683 45c16683 (SHA-256 " + Sha256Hex(exe) +
                               " " + Sha256Hex(ForgedExe()) + ")\n"))
      << run.out;
  EXPECT_FALSE(fs::exists(tree.Path("game/Tavrin.exe")));
  EXPECT_FALSE(Has(run.out, "版本正确!"));

  const Json json =
      Json::parse(RunInTree(tree, {"repair", "game", "--from", "fix.zip", "--json"}).out);
  ASSERT_TRUE(json["files"].is_array() && json["files"].size() == 1u) << json.dump();
  const Json& file = json["files"][0];
  EXPECT_EQ(file["outcome"], "source_differs");
  EXPECT_EQ(file["checked_by"], "sha256");
  EXPECT_EQ(file["expected_sha256"], Sha256Hex(exe));
  EXPECT_EQ(file["source_sha256"], Sha256Hex(ForgedExe()));
  EXPECT_EQ(json["sha256_list"], "./1.0.3.sha256");
  EXPECT_EQ(json["crc32_only"], false);
}

TEST_F(Sha256Cli, VerifySha256FindsWhatTheCrcCannot) {
  tree.Write("game/Tavrin.exe", ForgedExe());
  const CliRun plain = RunInTree(tree, {"verify", "game"});
  EXPECT_EQ(plain.status, 0) << "CRC-32 alone passes the forgery";
  const CliRun checked = RunInTree(tree, {"verify", "game", "--sha256"});
  EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
  ASSERT_FALSE(PrintedLines(checked.out).empty());
  EXPECT_EQ(PrintedLines(checked.out).front(),
            "文件不一致 /Tavrin.exe 45c16683 45c16683 (SHA-256 " + Sha256Hex(exe) + " " +
                Sha256Hex(ForgedExe()) + ")");
  EXPECT_EQ(checked.err,
            "tavrin-doctor-cli: release 1.0.3: catalogue ./1.0.3, SHA-256 list ./1.0.3.sha256\n");
  const Json json = Json::parse(RunInTree(tree, {"verify", "game", "--sha256", "--json"}).out);
  EXPECT_EQ(json["sha256_checked"], true);
  ASSERT_TRUE(json["differing"].is_array() && json["differing"].size() == 1u) << json.dump();
  EXPECT_EQ(json["differing"][0], (Json{{"path", "/Tavrin.exe"},
                                        {"expected", "45c16683"},
                                        {"actual", "45c16683"},
                                        {"expected_sha256", Sha256Hex(exe)},
                                        {"actual_sha256", Sha256Hex(ForgedExe())}}));

  tree.Write("1.0.3.sha256", "not a list\n");
  const CliRun damaged = RunInTree(tree, {"verify", "game", "--sha256"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_TRUE(Has(damaged.err,
                  "tavrin-doctor-cli: release 1.0.3: SHA-256 list ./1.0.3.sha256: "
                  "line 1 is no SHA-256 line"))
      << damaged.err;
  fs::remove(tree.Path("1.0.3.sha256"));
  const Json missing = Json::parse(RunInTree(tree, {"verify", "game", "--sha256", "--json"}).out);
  EXPECT_EQ(missing["sha256_list_problem"], "missing");
  EXPECT_EQ(missing["ok"], false);
  EXPECT_EQ(RunInTree(tree, {"verify", "game"}).status, 0) << "without --sha256 nothing changes";
}

TEST_F(Sha256Cli, ExportedListsAreCheckedBySha256sumInTheGameFolder) {
  // Names coreutils must escape, and others it writes as they are.
  tree.Write("game/Tavrin_Data/back\\slash.dat", "b");
  tree.Write("game/Tavrin_Data/line\nfeed.dat", "n");
  tree.Write("game/Tavrin_Data/tab\tand 空格.dat", "t");
  const CliRun run =
      RunInTree(tree, {"export", "game", "-o", "exported", "--sha256", "exported.sha256"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "exported.sha256: 10 个文件的 SHA-256，")) << run.out;
  const std::string list = tree.Read("exported.sha256");
  EXPECT_TRUE(Has(list, "\\" + Sha256Hex("b") + "  Tavrin_Data/back\\\\slash.dat\n")) << list;
  EXPECT_TRUE(Has(list, "\\" + Sha256Hex("n") + "  Tavrin_Data/line\\nfeed.dat\n")) << list;
  EXPECT_TRUE(Has(list, Sha256Hex(exe) + "  Tavrin.exe\n")) << list;
  if (RunShell("command -v sha256sum").status == 0) {
    const ShellRun check = RunShell(ShellChangeDirectory(PathOf(tree.Path("game")).string()) +
                                    " && sha256sum --strict -c ../exported.sha256");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_TRUE(Has(check.out, "Tavrin.exe: OK")) << check.out;
  }
  // The list written is the one verify reads beside the catalogue.
  fs::rename(tree.Path("exported"), tree.Path("1.0.3"));
  fs::rename(tree.Path("exported.sha256"), tree.Path("1.0.3.sha256"));
  const CliRun verify = RunInTree(tree, {"verify", "game", "--sha256"});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST_F(Sha256Cli, WithoutAListAFolderIsUsedByCrcAndAPackNotUnlessTrusted) {
  fs::copy(tree.Path("game"), tree.Path("good"), fs::copy_options::recursive);
  fs::remove(tree.Path("game/Tavrin.exe"));
  fs::remove(tree.Path("1.0.3.sha256"));
  const std::string good_pack = ZipOf({{repair::kManifestName,
                                        {repair::ManifestText(repair::PackManifest{
                                            "1.0.3", {{u"/Tavrin.exe", {0x45c16683, {}}}}})}},
                                       {"Tavrin.exe", {exe}}});
  tree.Write("fix.zip", good_pack);
  const CliRun pack = RunInTree(tree, {"repair", "game", "--from", "fix.zip"});
  EXPECT_EQ(pack.status, 2);
  EXPECT_EQ(pack.err,
            "tavrin-doctor-cli: fix.zip: no SHA-256 list of release 1.0.3 (./1.0.3.sha256: "
            "missing): a repair pack is taken only when its files are the bytes the publisher's "
            "list names; --trust-pack takes it by CRC-32 alone\n");
  EXPECT_FALSE(fs::exists(tree.Path("game/Tavrin.exe")));

  const CliRun trusted =
      RunInTree(tree, {"repair", "game", "--from", "fix.zip", "--trust-pack", "--dry-run"});
  EXPECT_EQ(trusted.status, 1) << trusted.err;
  EXPECT_TRUE(Has(trusted.out, "可修复 /Tavrin.exe <- fix.zip:Tavrin.exe")) << trusted.out;

  const CliRun folder = RunInTree(tree, {"repair", "game", "--from", "good"});
  EXPECT_EQ(folder.status, 0) << folder.out << folder.err;
  EXPECT_TRUE(Has(folder.err,
                  "tavrin-doctor-cli: release 1.0.3: no SHA-256 list (./1.0.3.sha256: "
                  "missing); the copies were checked by CRC-32 alone"))
      << folder.err;
  EXPECT_EQ(tree.Read("game/Tavrin.exe"), exe);
}

TEST_F(Sha256Cli, PackRefusesAForgedGoodCopyAndAReleaseWithoutList) {
  fs::copy(tree.Path("game"), tree.Path("good"), fs::copy_options::recursive);
  tree.Write("game/Tavrin.exe", "broken");
  const CliRun verify = RunInTree(tree, {"verify", "game", "--json"});
  tree.Write("report.json", verify.out);
  tree.Write("good/Tavrin.exe", ForgedExe());
  const CliRun forged = RunInTree(
      tree, {"pack", "--from", "good", "--for", "report.json", "-o", "fix.zip", "--json"});
  EXPECT_EQ(forged.status, 1) << forged.out << forged.err;
  const Json json = Json::parse(forged.out);
  ASSERT_TRUE(json["files"].is_array() && json["files"].size() == 1u) << json.dump();
  EXPECT_EQ(json["files"][0]["outcome"], "differs_sha256");
  EXPECT_EQ(json["files"][0]["actual_sha256"], Sha256Hex(ForgedExe()));
  EXPECT_FALSE(fs::exists(tree.Path("fix.zip")));

  tree.Write("good/Tavrin.exe", exe);
  ASSERT_EQ(
      RunInTree(tree, {"pack", "--from", "good", "--for", "report.json", "-o", "fix.zip"}).status,
      0);
  const ShellRun manifest = RunShell(
      "unzip -p " + ShellQuote(PathOf(tree.Path("fix.zip")).string()) + " tavrin-doctor-pack.txt");
  if (manifest.status == 0) {
    EXPECT_TRUE(Has(manifest.out, "45c16683 " + Sha256Hex(exe) + " /Tavrin.exe\n")) << manifest.out;
  }
  fs::remove(tree.Path("fix.zip"));
  fs::remove(tree.Path("1.0.3.sha256"));
  const CliRun unlisted =
      RunInTree(tree, {"pack", "--from", "good", "--for", "report.json", "-o", "fix.zip"});
  EXPECT_EQ(unlisted.status, 2);
  EXPECT_TRUE(Has(unlisted.err,
                  "tavrin-doctor-cli: ./1.0.3.sha256: no SHA-256 list of release "
                  "1.0.3 (./1.0.3.sha256: missing)"))
      << unlisted.err;
  EXPECT_FALSE(fs::exists(tree.Path("fix.zip")));
}

}  // namespace
