// SFV lists end to end: crc --sfv and show --sfv write them, crc --check reads them back, from a
// file or standard input, and names an SFV list cannot hold are refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

// The pieces join at compile time, so TAVRIN_VERSION has to be a string literal. Tests compare
// with this header and need no edit when the version changes.
const char* const kHeader = "; tavrin-doctor-cli " TAVRIN_VERSION "\n";

// The sample installation's catalogue as show --sfv prints it.
const std::string kSampleSfv = std::string(kHeader) +
                               "Tavrin.exe 45C16683\n"
                               "Tavrin_Data/Managed/Assembly-CSharp.dll 4D25F17B\n"
                               "Tavrin_Data/StreamingAssets/intro.wmv.bin 6116BE36\n"
                               "Tavrin_Data/level0 F55F32C7\n"
                               "Tavrin_Data/sharedassets0.assets 7D671EA9\n"
                               "UnityPlayer.dll A2912082\n";

// A copy of the sample installation in game/, its catalogue in 1.0.3.
class SfvCli : public testing::Test {
 protected:
  void SetUp() override { CopySampleInstallation(tree); }
  // Starts the program in the root of the tree, so paths in the arguments begin with "game/" or
  // "files/". Tests that need another working directory call RunCli themselves.
  CliRun Run(const std::vector<std::string>& args, const std::string& stdin_bytes = "") {
    return RunCli(args, tree.root(), stdin_bytes);
  }
  TempTree tree;
};

TEST_F(SfvCli, ShowPrintsTheCatalogueAsAnSfvListThatChecksTheGame) {
  const CliRun show = Run({"show", "--sfv", "1.0.3"});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.out, kSampleSfv);
  tree.Write("game/game.sfv", show.out);
  // Inside the game folder, as an SFV tool checks; or from elsewhere, below a root.
  const CliRun inside = RunCli({"crc", "-c", "game.sfv"}, tree.Path("game"));
  EXPECT_EQ(inside.status, 0) << inside.out << inside.err;
  EXPECT_NE(inside.out.find("Tavrin_Data/level0: OK\n"), std::string::npos) << inside.out;
  // The same list works from one level up: its names carry no "game/", so --root has to supply the
  // folder they are looked up in.
  EXPECT_EQ(Run({"crc", "-c", "game/game.sfv", "--root", "game"}).status, 0);

  // The catalogue from standard input, the list from standard input.
  const CliRun piped = Run({"show", "--sfv", "-"}, tree.Read("1.0.3"));
  // The text equals the one made from the named file, so the list depends on the catalogue's bytes
  // and not on where they came from.
  EXPECT_EQ(piped.out, kSampleSfv);
  tree.Write("game/Tavrin.exe", "another build");
  const CliRun failed = Run({"crc", "-c", "-", "--root", "game", "--quiet"}, kSampleSfv);
  EXPECT_EQ(failed.status, 1);
  // Six files are listed and one was changed; --quiet drops the five OK lines and keeps the
  // failure.
  EXPECT_EQ(failed.out, "Tavrin.exe: FAILED\n");
}

TEST_F(SfvCli, CrcWritesAnSfvListThatCrcCheckPasses) {
  // The space matters because SFV also puts a space between name and checksum, so a reader has to
  // split "with space.txt" and its checksum at the last one.
  const std::vector<std::string> names = {"plain.bin", "with space.txt", "存档 第一关.sav",
                                          "sub/nested.dat"};
  std::vector<std::string> args = {"crc", "--sfv"};
  for (const std::string& name : names) {
    // Each file holds its own name, so the contents differ and a checksum written beside the wrong
    // name would fail the check.
    tree.Write("files/" + name, name);
    args.push_back(name);
  }
  // Standard input goes last so that its line ends the list and can be cut off below.
  args.push_back("-");
  const CliRun crc = RunCli(args, tree.Path("files"), "123456789");
  ASSERT_EQ(crc.status, 0) << crc.err;
  EXPECT_EQ(crc.out.rfind(kHeader, 0), 0u) << crc.out;
  // CBF43926 is the well-known CRC-32 check value of the nine digits "123456789", given as
  // standard input above.
  EXPECT_NE(crc.out.find("\n- CBF43926\n"), std::string::npos) << "standard input, upper case";

  // Keeps the header and the four file lines. The "-" line stands for input that is gone by now,
  // so it would name nothing the check could read.
  tree.Write("files/list.sfv", crc.out.substr(0, crc.out.find("- CBF43926")));
  const CliRun check = RunCli({"crc", "--check", "list.sfv"}, tree.Path("files"));
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            "plain.bin: OK\nwith space.txt: OK\n存档 第一关.sav: OK\nsub/nested.dat: OK\n");

  tree.Write("files/with space.txt", "changed");
  const CliRun changed = RunCli({"crc", "--check", "list.sfv"}, tree.Path("files"));
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.out.find("with space.txt: FAILED\n"), std::string::npos) << changed.out;
}

TEST_F(SfvCli, NamesAnSfvListCannotHoldAreRefusedByName) {
  // A line break would split the entry in two, and a semicolon at the start would turn it into a
  // comment.
  const char* const odd[] = {"new\nline", "back\\slash", " leading", ";semicolon"};
  std::vector<std::string> args = {"crc", "--sfv", "ok.txt"};
  tree.Write("odd/ok.txt", "abc");
  for (const char* name : odd) {
    tree.Write(std::string("odd/") + name, name);
    args.push_back(name);
  }
  const CliRun crc = RunCli(args, tree.Path("odd"));
  // One refused name is enough for status 2, even though the names that can be written are still
  // printed.
  EXPECT_EQ(crc.status, 2);
  EXPECT_EQ(crc.out, std::string(kHeader) + "ok.txt 352441C2\n") << "the others still listed";
  EXPECT_NE(crc.err.find("tavrin-doctor-cli: new\\nline: cannot be written in an SFV list"),
            std::string::npos)
      << crc.err;
  EXPECT_NE(crc.err.find("tavrin-doctor-cli: back\\slash: cannot be written"), std::string::npos);
  EXPECT_NE(crc.err.find("tavrin-doctor-cli: ;semicolon: cannot be written"), std::string::npos);

  // Exporting gives the same names as catalogue keys, which begin with "/", so show has to refuse
  // them on its own path and not just crc.
  ASSERT_EQ(Run({"export", "odd", "-o", "odd.dat"}).status, 0);
  const CliRun show = Run({"show", "--sfv", "odd.dat"});
  EXPECT_EQ(show.status, 2);
  // The key "/ok.txt" is written without its slash, and the checksum equals the one crc printed
  // for the same file.
  EXPECT_NE(show.out.find("\nok.txt 352441C2\n"), std::string::npos) << show.out;
  EXPECT_NE(show.err.find("tavrin-doctor-cli: /;semicolon: cannot be written"), std::string::npos)
      << "without its leading \"/\" the key would start a comment: " << show.err;
  EXPECT_NE(show.err.find("tavrin-doctor-cli: /back\\slash: cannot be written in an SFV list"),
            std::string::npos)
      << show.err;
  EXPECT_EQ(Run({"show", "--sfv", "--json", "odd.dat"}).status, 2) << "one form at a time";
}

}  // namespace
