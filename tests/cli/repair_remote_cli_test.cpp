// tavrin-doctor-cli repair with a server as the source: the addresses refused before anything is
// asked of a network, the release's mirror from the publisher's list (and what is said when
// there is none), --ca-file. The transfers themselves are the core's tests, against a server
// kept in memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

using Json = nlohmann::ordered_json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RepairRemoteCli : public testing::Test {
 protected:
  void SetUp() override { CopyBrokenSampleInstallation(tree); }
  CliRun Repair(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"repair", "game"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunInTree(tree, args);
  }
  TempTree tree;
};

struct RefusedAddress {
  const char* address;
  const char* said;
};

TEST_F(RepairRemoteCli, AddressesThatAreNoHttpsFolderOrZipAreRefusedWithExit2) {
  const std::string before = tree.Read("game/UnityPlayer.dll");
  for (const RefusedAddress& refused :
       {RefusedAddress{"http://mirror.example.com/1.0.3/", "http:// is refused"},
        RefusedAddress{"HTTP://mirror.example.com/full.zip", "http:// is refused"},
        RefusedAddress{"ftp://mirror.example.com/1.0.3/", "only https:// addresses"},
        RefusedAddress{"https://player:secret@mirror.example.com/1.0.3/", "password"},
        RefusedAddress{"https://mirror.example.com/1.0.3", "must end in \"/\""},
        RefusedAddress{"https://mirror.example.com/get?f=/", "\"?\" or \"#\""}}) {
    const CliRun run = Repair({"--from", refused.address});
    EXPECT_EQ(run.status, 2) << refused.address;
    EXPECT_TRUE(Has(run.err, refused.said)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    const CliRun json = Repair({"--from", refused.address, "--json"});
    EXPECT_EQ(json.status, 2);
    const Json out = Json::parse(json.out);
    EXPECT_TRUE(Has(out["error"].get<std::string>(), refused.said));
    EXPECT_EQ(out["source_url"], refused.address);
  }
  EXPECT_EQ(tree.Read("game/UnityPlayer.dll"), before);
}

struct MirrorCase {
  const char* name;
  const char* list;  // nullptr: no list
  int status;
  const char* said;
};

TEST_F(RepairRemoteCli, WithoutFromTheReleasesMirrorIsUsedOrItsAbsenceSaid) {
  for (const MirrorCase& c :
       {MirrorCase{"no list", nullptr, 2, "names no mirror for any release"},
        MirrorCase{"another release's", "1.0.2 https://m.example/1.0.2/\n", 2,
                   "release 1.0.3 has no mirror in"},
        MirrorCase{"a plain http mirror", "1.0.3 http://m.example/1.0.3/\n", 2,
                   "line 1: http:// is refused"},
        MirrorCase{"a damaged line", "# mirrors\n1.0.3\n", 2, "line 2: not a"}}) {
    TempTree fresh;
    CopyBrokenSampleInstallation(fresh);
    if (c.list != nullptr) fresh.Write("mirrors.txt", c.list);
    const CliRun run = RunInTree(fresh, {"repair", "game"});
    EXPECT_EQ(run.status, c.status) << c.name << run.err;
    EXPECT_TRUE(Has(run.err, c.said)) << c.name << ": " << run.err;
  }
}

// Port 1 on this machine: nothing listens, so a build that downloads fails at once (a refused
// connection is not tried again) and one that cannot says so.
TEST_F(RepairRemoteCli, TheMirrorIsNamedInTheReportOfADryRun) {
  tree.Write("mirrors.txt", "1.0.3 https://127.0.0.1:1/tavrin/1.0.3/\n");
  const CliRun run = Repair({"--dry-run", "--json"});
  const Json out = Json::parse(run.out);
  EXPECT_EQ(out["source_url"], "https://127.0.0.1:1/tavrin/1.0.3/");
  ASSERT_EQ(out["files"].size(), 2u);
  EXPECT_EQ(out["files"][1]["source"], "https://127.0.0.1:1/tavrin/1.0.3/UnityPlayer.dll");
}

TEST_F(RepairRemoteCli, NothingBrokenNeedsNoMirror) {
  TempTree whole;
  CopySampleInstallation(whole);
  const CliRun run = RunInTree(whole, {"repair", "game"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "nothing to repair")) << run.out;
}

TEST_F(RepairRemoteCli, CaFileNeedsAValueAndIsListedInHelp) {
  EXPECT_EQ(Repair({"--from", "https://m.example/1.0.3/", "--ca-file"}).status, 2);
  EXPECT_EQ(Repair({"--from", "https://m.example/1.0.3/", "--ca-file", ""}).status, 2);
  // A CA file that is not there stops the run before anything is asked, naming it.
  const CliRun missing = Repair({"--from", "https://m.example/1.0.3/", "--ca-file", "no-ca.pem"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Has(missing.err, "no-ca.pem")) << missing.err;
  const CliRun help = RunInTree(tree, {"repair", "--help"});
  EXPECT_TRUE(Has(help.out, "--ca-file")) << help.out;
  EXPECT_TRUE(Has(help.out, "https://")) << help.out;
}

}  // namespace
