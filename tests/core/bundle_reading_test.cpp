// A support bundle read back: one written by the bundle writer is recognised and its reports
// read; zips that are no bundle are left as archives of logs; a forged bundle (a manifest far too
// long, too deep, one endless string, reports of the wrong shape) is named damaged, with the
// document and the reason, within the bounds, whatever it claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/bundle_reading.h"
#include "bundle/support_bundle.h"
#include "platform/path_text.h"
#include "support/archive_forge.h"
#include "support/temp_tree.h"

namespace {

using bundle::BundleDamage;
using bundle::BundleState;

// As report writes them for an installation with one file missing and two differing, and a check
// that warned.
const char* const kVerification = R"({
  "release": "1.0.7", "files": 12, "bytes": 4096, "ok": false, "error": null,
  "missing": ["Tavrin_Data/level1"],
  "differing": [{"path": "a.dll", "expected": "00000001", "actual": "00000002"},
                {"path": "b.dll", "expected": "00000003", "actual": "00000004"}],
  "unreadable": [], "unlisted": ["extra.txt"], "catalogue": "cat/1.0.7.txt",
  "catalogues_searched": [], "catalogues_passed_over": [], "sha256_checked": false})";
const char* const kCheck = R"({"checks": [
  {"id": "free_space", "verdict": "ok", "evidence": {"free": 100}, "advice": null},
  {"id": "long_paths", "verdict": "warning", "evidence": {"list": [{"a": [1, 2]}]}, "advice": "x"},
  {"id": "runtimes", "verdict": "problem", "evidence": {}, "advice": "y"}],
  "tool_version": "9.9.9", "game": "C:\\Games\\Tavrin", "problem": true})";

TEST(BundleReading, ABundleTheWriterWroteIsReadBack) {
  TempTree tree;
  bundle::BundleRequest request;
  request.output = platform::FromUtf8(tree.Path("bundle.zip"));
  request.identity = {"", "", ""};
  request.tool_version = "9.9.9";
  request.time = 1798675200;
  request.documents = {{"verification.json", kVerification}, {"check.json", kCheck}};
  request.logs.push_back(
      {"logs/output_log.txt", platform::FromUtf8(tree.Write("output_log.txt", "Crash!!!\n"))});
  ASSERT_EQ(bundle::WriteBundle(request).status, bundle::BundleStatus::kWritten);

  const bundle::BundleReading reading =
      bundle::ReadBundle(platform::FromUtf8(tree.Path("bundle.zip")));
  ASSERT_EQ(reading.state, BundleState::kRead) << static_cast<int>(reading.damage);
  EXPECT_EQ(reading.tool_version, "9.9.9");
  EXPECT_EQ(reading.time, "2026-12-31T00:00:00Z");
  ASSERT_TRUE(reading.verification.has_value());
  EXPECT_EQ(reading.verification->release, "1.0.7");
  EXPECT_EQ(reading.verification->files, 12u);
  EXPECT_EQ(reading.verification->missing, 1u);
  EXPECT_EQ(reading.verification->broken(), 2u);
  EXPECT_EQ(reading.verification->whole(), 9u);
  EXPECT_EQ(reading.verification->unlisted, 1u);
  EXPECT_FALSE(reading.verification->ok);
  EXPECT_EQ(reading.checks, 3u);
  ASSERT_EQ(reading.checks_not_ok.size(), 2u);
  EXPECT_EQ(reading.checks_not_ok[0].id, "long_paths");
  EXPECT_EQ(reading.checks_not_ok[0].verdict, "warning");
  EXPECT_EQ(reading.checks_not_ok[1].id, "runtimes");
  EXPECT_TRUE(bundle::IsBundleDocument("manifest.json"));
  EXPECT_FALSE(bundle::IsBundleDocument("logs/Player.log"));
}

const char* const kManifest =
    R"({"tool_version": "9.9.9", "time": "2026-12-31T00:00:00Z", "os": {},)"
    R"( "redactions": {"user": 0}, "files": []})";

struct ForgedCase {
  const char* name;
  std::vector<ZipMember> members;
  BundleState state;
  BundleDamage damage;
  std::string document;
};

ZipMember Member(const std::string& name, const std::string& text, std::uint64_t times = 1) {
  return ZipMember{name, Repeated{text, times}};
}

// "[0,0,...,0]" of count numbers: valid JSON, of no depth, no long token, only long.
std::string LongArray(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += "0,";
  text.back() = ']';
  return text;
}

std::vector<ForgedCase> ForgedCases() {
  const ZipMember log = Member("Player.log", "Initialize engine version: 2019.4.30f1\n");
  const ZipMember verification = Member("verification.json", kVerification);
  return {
      {"a zip of logs", {log}, BundleState::kNotABundle, BundleDamage::kNone, ""},
      {"another program's manifest",
       {Member("manifest.json", R"({"name": "mod", "files": []})"), log},
       BundleState::kNotABundle,
       BundleDamage::kNone,
       ""},
      {"a manifest that is no JSON, no reports beside it",
       {Member("manifest.json", "name=mod\n"), log},
       BundleState::kNotABundle,
       BundleDamage::kNone,
       ""},
      {"a manifest of 64 MiB of blanks",
       {Member("manifest.json", std::string(64, ' '), 1u << 20), verification},
       BundleState::kDamaged,
       BundleDamage::kTooLarge,
       "manifest.json"},
      {"a manifest of 18 MiB, one long array",
       {Member("manifest.json", LongArray(9u << 20)), verification},
       BundleState::kDamaged,
       BundleDamage::kTooLarge,
       "manifest.json"},
      {"a manifest 100,000 levels deep",
       {Member("manifest.json", "[", 100000), verification},
       BundleState::kDamaged,
       BundleDamage::kTooDeep,
       "manifest.json"},
      {"a manifest of one endless string",
       {Member("manifest.json", "{\"tool_version\": \"" + std::string(1 << 20, 'x')), verification},
       BundleState::kDamaged,
       BundleDamage::kTooLongToken,
       "manifest.json"},
      {"a manifest cut short",
       {Member("manifest.json", "{\"tool_version\": \"9"), verification},
       BundleState::kDamaged,
       BundleDamage::kNotJson,
       "manifest.json"},
      {"a verification of another shape",
       {Member("manifest.json", kManifest), Member("verification.json", R"({"release": 7})")},
       BundleState::kDamaged,
       BundleDamage::kNotJson,
       "verification.json"},
      {"checks too deep",
       {Member("manifest.json", kManifest), verification,
        Member("check.json", "{\"checks\": " + std::string(40, '['))},
       BundleState::kDamaged,
       BundleDamage::kTooDeep,
       "check.json"},
      {"a manifest alone",
       {Member("manifest.json", kManifest)},
       BundleState::kRead,
       BundleDamage::kNone,
       ""},
  };
}

TEST(BundleReading, ForgedAndForeignZips) {
  for (const ForgedCase& c : ForgedCases()) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const bundle::BundleReading reading =
        bundle::ReadBundle(platform::FromUtf8(tree.Write("mail.zip", ZipOf(c.members))));
    EXPECT_EQ(reading.state, c.state);
    EXPECT_EQ(reading.damage, c.damage);
    EXPECT_EQ(reading.damaged_document, c.document);
    // A manifest that cannot be read says nothing of the installation; reports read before a
    // damaged one are kept.
    if (c.document == "manifest.json") {
      EXPECT_FALSE(reading.verification.has_value());
    }
  }
}

TEST(BundleReading, WhatIsNoZipIsNoBundle) {
  TempTree tree;
  for (const std::string& bytes : {std::string("Crash!!!\n"), std::string("PK\x03\x04 cut", 8)}) {
    EXPECT_EQ(bundle::ReadBundle(platform::FromUtf8(tree.Write("x.zip", bytes))).state,
              BundleState::kNotABundle);
  }
  EXPECT_EQ(bundle::ReadBundle(platform::FromUtf8(tree.Path("none.zip"))).state,
            BundleState::kNotABundle);
}

}  // namespace
