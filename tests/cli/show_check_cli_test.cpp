// tavrin-doctor-cli show and crc --check, end to end: a catalogue read back as a checksum list,
// names that need escaping, and lists that are broken or hostile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The sample installation's catalogue, as show prints it.
const char* const kSampleList =
    "45c16683  /Tavrin.exe\n"
    "4d25f17b  /Tavrin_Data/Managed/Assembly-CSharp.dll\n"
    "6116be36  /Tavrin_Data/StreamingAssets/intro.wmv.bin\n"
    "f55f32c7  /Tavrin_Data/level0\n"
    "7d671ea9  /Tavrin_Data/sharedassets0.assets\n"
    "a2912082  /UnityPlayer.dll\n";

// Names that coreutils escapes, and one that it does not.
const char* const kOddNames[] = {"new\nline", "back\\slash", "carriage\rreturn", "普通 文件.txt"};

// Returns only pieces that end in a line feed: "a\nb" gives just "a". An unescaped line feed in a
// name would show up as one line too many.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A copy of the sample installation in game/, its catalogue in 1.0.3.
class ShowCheck : public testing::Test {
 protected:
  void SetUp() override { CopySampleInstallation(tree); }
  // Runs in the root of the tree, where the catalogue and the lists written by the tests lie; the
  // game is reached as "game" or through --root.
  CliRun Run(const std::vector<std::string>& args, const std::string& stdin_bytes = "") {
    return RunCli(args, tree.root(), stdin_bytes);
  }
  TempTree tree;
};

TEST_F(ShowCheck, ShowPrintsTheCatalogueInKeyOrder) {
  const CliRun run = Run({"show", "1.0.3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSampleList);
  EXPECT_EQ(run.err, "");
}

TEST_F(ShowCheck, ShowJsonHoldsTheSameRecords) {
  const CliRun run = Run({"show", "1.0.3", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  EXPECT_EQ(out["catalogue"], "1.0.3");
  ASSERT_EQ(out["entries"].size(), 6u);
  // Objects of plain nlohmann::json compare by content, so this line does not check the order of
  // "path" and "crc".
  EXPECT_EQ(out["entries"][0], (nlohmann::json{{"path", "/Tavrin.exe"}, {"crc", "45c16683"}}));
  EXPECT_EQ(out["entries"][5]["path"], "/UnityPlayer.dll");
  // Written record by record, laid out as a two-space dump of the whole object.
  EXPECT_EQ(run.out, nlohmann::ordered_json::parse(run.out).dump(2) + "\n");
  // A catalogue of no bytes counts as valid and empty, not as damaged, and its entries print as
  // "[]" on one line.
  tree.Write("empty.dat", "");
  EXPECT_EQ(Run({"show", "empty.dat", "--json"}).out,
            "{\n  \"catalogue\": \"empty.dat\",\n  \"entries\": []\n}\n");
}

TEST_F(ShowCheck, ShowReadBackByCheckPassesAndFailsAfterAChangedByte) {
  tree.Write("list", Run({"show", "1.0.3"}).out);
  // The list holds catalogue keys with a leading "/". They are looked up below --root, so
  // "/Tavrin.exe" means game/Tavrin.exe and not a file at the top of the file system.
  const CliRun passed = Run({"crc", "--check", "list", "--root", "game"});
  EXPECT_EQ(passed.status, 0) << passed.err;
  EXPECT_EQ(passed.out,
            "/Tavrin.exe: OK\n/Tavrin_Data/Managed/Assembly-CSharp.dll: OK\n"
            "/Tavrin_Data/StreamingAssets/intro.wmv.bin: OK\n/Tavrin_Data/level0: OK\n"
            "/Tavrin_Data/sharedassets0.assets: OK\n/UnityPlayer.dll: OK\n");
  EXPECT_EQ(passed.err, "");

  std::string level = tree.Read("game/Tavrin_Data/level0");
  // Flips one bit and keeps the length, so only the checksum can tell. CRC-32 detects any
  // single-bit change, so the failure is certain.
  level[level.size() / 2] ^= 0x01;
  tree.Write("game/Tavrin_Data/level0", level);
  // A missing file gives the second kind of failure, "FAILED open or read", which is counted apart
  // from a wrong checksum.
  fs::remove(tree.Path("game/UnityPlayer.dll"));
  const CliRun failed = Run({"crc", "-c", "list", "--root", "game"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("/Tavrin_Data/level0: FAILED\n"), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("/UnityPlayer.dll: FAILED open or read\n"), std::string::npos);
  EXPECT_NE(failed.out.find("/Tavrin.exe: OK\n"), std::string::npos);
  // The whole text is compared, so the order is fixed too: the file's own error, the count of
  // unreadable files, then the count of mismatches. The removed file is in the first count only.
  EXPECT_EQ(failed.err,
            "tavrin-doctor-cli: /UnityPlayer.dll: No such file or directory\n"
            "tavrin-doctor-cli: WARNING: 1 listed file could not be read\n"
            "tavrin-doctor-cli: WARNING: 1 computed checksum did NOT match\n");
}

TEST_F(ShowCheck, OddNamesRoundTripThroughCrcAndCheck) {
  std::vector<std::string> args = {"crc"};
  for (const char* name : kOddNames) {
    // Each file contains its own name, so the four checksums differ and a name decoded to the
    // wrong file would not pass.
    tree.Write(std::string("odd/") + name, name);
    args.push_back(name);
  }
  const CliRun crc = RunCli(args, tree.Path("odd"));
  ASSERT_EQ(crc.status, 0) << crc.err;
  // Exactly one line per file, the escaped ones marked as coreutils marks them.
  const std::vector<std::string> lines = Lines(crc.out);
  // Four names give four lines even though one name holds a line feed, because it is printed as a
  // backslash and an "n".
  ASSERT_EQ(lines.size(), 4u) << crc.out;
  const char* const escaped_ends[] = {"  new\\nline", "  back\\\\slash", "  carriage\\rreturn"};
  // Covers the first three of kOddNames, the ones that need escaping; both arrays have to keep the
  // same order.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].front(), '\\') << lines[i];
    // A marked line is one backslash and eight hex digits, so the two spaces before the name start
    // at 9. The unmarked line checked after the loop has them at 8.
    EXPECT_EQ(lines[i].substr(9), escaped_ends[i]) << lines[i];
  }
  EXPECT_EQ(lines[3].substr(8), "  普通 文件.txt") << "nothing to escape, no mark";

  tree.Write("odd.list", crc.out);
  const CliRun check = Run({"crc", "--check", "odd.list", "--root", "odd"});
  EXPECT_EQ(check.status, 0) << check.err;
  // Check's own output escapes less than crc does: names with a line feed or carriage return are
  // marked and escaped, while a backslash alone is printed as it is.
  EXPECT_EQ(check.out,
            "\\new\\nline: OK\nback\\slash: OK\n\\carriage\\rreturn: OK\n普通 文件.txt: OK\n");

  // Changes only the file whose name had to be unescaped, so status 1 shows that the check really
  // opened that file.
  tree.Write("odd/new\nline", "changed");
  EXPECT_EQ(Run({"crc", "--check", "odd.list", "--root", "odd"}).status, 1);
}

TEST_F(ShowCheck, ShowEscapesExportedOddNamesAndCheckReadsThemBack) {
  for (const char* name : kOddNames) tree.Write(std::string("odd/") + name, name);
  // The same names now pass through a catalogue, so show has to do the escaping itself, on keys
  // that begin with "/".
  ASSERT_EQ(Run({"export", "odd", "-o", "odd.dat"}).status, 0);
  const CliRun show = Run({"show", "odd.dat"});
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("  /new\\nline\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("  /back\\\\slash\n"), std::string::npos) << show.out;
  tree.Write("odd.list", show.out);
  const CliRun check = Run({"crc", "--check", "odd.list", "--root", "odd"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("\\/new\\nline: OK\n"), std::string::npos) << check.out;
}

TEST_F(ShowCheck, BrokenListsAndArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string stdin_bytes;
    int status;
    // Just a fragment of standard error, so a case need not spell out the whole message.
    std::string err_part;
  };
  // Status 2 stands for arguments, lists or catalogues that cannot be used, and 1 for a list
  // without a single usable line. A bad line beside a good one only brings a warning, so that case
  // ends with 0.
  const Case cases[] = {
      {{"crc", "--check", "absent.list"}, "", 2, "absent.list: No such file or directory"},
      {{"crc", "--check", "game"}, "", 2, "game: Is a directory"},
      {{"crc", "--check", "-"},
       "# only a comment\nrubbish\n",
       1,
       "-: no properly formatted checksum lines found"},
      {{"crc", "--check", "-"}, "", 1, "no properly formatted checksum lines found"},
      {{"crc", "--check", "-", "--root", "game"},
       "45c16683  /Tavrin.exe\nrubbish\n",
       0,
       "WARNING: 1 line is improperly formatted"},
      {{"crc", "--root", "game", "x"}, "", 2, "--root requires --check"},
      {{"crc", "--check", "1.0.3", "game/Tavrin.exe"}, "", 2, "excludes"},
      {{"show"}, "", 2, "CATALOGUE is required"},
      {{"show", "absent"}, "", 2, "tavrin-doctor-cli: absent: No such file or directory"},
      {{"show", "cut.dat"}, "", 2, "tavrin-doctor-cli: cut.dat: damaged: the record at byte 0"},
      {{"show", "text.dat"}, "", 2, "tavrin-doctor-cli: text.dat: damaged"},
      {{"show", "game"}, "", 2, "tavrin-doctor-cli: game: Is a directory"},
  };
  // Twenty bytes end inside the first record, which is why the expected message names byte 0. Both
  // damaged files have to be written before the loop runs.
  tree.Write("cut.dat", tree.Read("1.0.3").substr(0, 20));  // half of a copy
  tree.Write("text.dat", "# A README is no catalogue\n\nIt says things in words.\n");
  for (const Case& c : cases) {
    const CliRun run = Run(c.args, c.stdin_bytes);
    EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << c.args.back() << ": " << run.err;
  }
}

TEST_F(ShowCheck, HostileListsOpenNothingOutsideTheRootAndWaitOnNothing) {
  // Lies beside game/ and not in it. The list gives the true checksum of "abc", so if either "../"
  // name were opened the result would be OK; the expected failure shows that it was not.
  tree.Write("secret", "abc");
  // A plain open of a pipe for reading waits until something opens it for writing, and nothing
  // here does. A check that tried would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(tree.Path("game/pipe").c_str(), 0600), 0);
  // 00000000 is the CRC-32 of no bytes, so a check that took the pipe or the folder for an empty
  // file would report OK.
  const CliRun run = Run({"crc", "--check", "-", "--root", "game"},
                         "352441c2  ../secret\n"
                         "352441c2  /Tavrin_Data/../../secret\n"
                         "00000000  /pipe\n"
                         "00000000  /Tavrin_Data\n"
                         "\\352441c2  /Tavrin.exe\\n\\x1b[2J\n");  // \x is no escape: bad line
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "../secret: FAILED open or read\n/Tavrin_Data/../../secret: FAILED open or read\n"
            "/pipe: FAILED open or read\n/Tavrin_Data: FAILED open or read\n");
  EXPECT_NE(run.err.find("../secret: name leads out of the root directory"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("WARNING: 1 line is improperly formatted"), std::string::npos);
  // The five lines are all accounted for: four names that could not be read and one badly escaped
  // line, which gets a warning and no line on standard output.
  EXPECT_NE(run.err.find("WARNING: 4 listed files could not be read"), std::string::npos);
}

TEST(CliUsage, TheUsageLineNamesTheProgram) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tavrin-doctor-cli [OPTIONS] SUBCOMMAND"), std::string::npos)
      << help.out;
  // Each subcommand has to accept --help without its required arguments: show alone is an error,
  // but show --help ends with 0.
  for (const char* command : {"crc", "show", "export", "verify", "diagnose"}) {
    const CliRun sub = RunCli({command, "--help"});
    EXPECT_EQ(sub.status, 0) << command;
    EXPECT_NE(sub.out.find(std::string("Usage: tavrin-doctor-cli ") + command), std::string::npos)
        << sub.out;
  }
}

}  // namespace
