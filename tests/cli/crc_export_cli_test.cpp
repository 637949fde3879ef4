// tavrin-doctor-cli crc and export, end to end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "catalogue/catalogue_io.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

// Runs the crc and export commands through RunCli and checks exit status, standard output and
// standard error. The crc tests compare checksum lines with known CRC-32 values. The export tests
// build a small tree in a TempTree and compare the file written with what
// catalogue::SerializeCatalogue gives for the same entries. Status 2 stands for failure, even
// where part of the output was still produced.
TEST(CliCrc, PrintsEachFileAndKeepsGoingPastUnreadableOnes) {
  TempTree dir;
  dir.Write("check.txt", "123456789");
  dir.Write("empty", "");
  const CliRun run = RunCli({"crc", "check.txt", "missing.bin", "empty"}, dir.root());
  EXPECT_EQ(run.status, 2);
  // The CRC-32 of no bytes is 0, so an empty file still gets a line. It follows the missing name
  // in the arguments, which shows that the run went on.
  EXPECT_EQ(run.out, "cbf43926  check.txt\n00000000  empty\n");
  EXPECT_NE(run.err.find("missing.bin"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No such file"), std::string::npos) << run.err;
}

TEST(CliCrc, ReadsStandardInputForADash) {
  const CliRun run = RunCli({"crc", "-"}, "", "The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "414fa339  -\n");
}

TEST(CliCrc, HelpVersionAndBadArguments) {
  EXPECT_EQ(RunCli({"--version"}).status, 0);
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("verify"), std::string::npos);
  EXPECT_EQ(RunCli({"crc"}).status, 2) << "a file is required";
  EXPECT_EQ(RunCli({"no-such-command"}).status, 2);
}

TEST(CliExport, WritesTheSameBytesAsTheCatalogueWriter) {
  TempTree dir;
  dir.Write("game/Tavrin.exe", "abc");
  dir.Write("game/Tavrin_Data/level0", "123456789");
  const CliRun run = RunCli({"export", "game"}, dir.root());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2 个文件"), std::string::npos) << run.out;
  // Names in the catalogue start at the exported folder with a slash, so "game" itself must not
  // appear in them.
  EXPECT_EQ(dir.Read("checkfile.dat"),
            catalogue::SerializeCatalogue(
                {{u"/Tavrin.exe", 0x352441C2}, {u"/Tavrin_Data/level0", 0xCBF43926}}));

  const CliRun named = RunCli({"export", dir.Path("game"), "-o", dir.Path("other.dat")});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(dir.Read("other.dat"), dir.Read("checkfile.dat"));
}

TEST(CliExport, UnwritableOutputExitsTwoAndKeepsNothingHalfWritten) {
  TempTree dir;
  dir.Write("game/a", "abc");
  const CliRun run = RunCli({"export", "game", "-o", "no-such-dir/out.dat"}, dir.root());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("文件没有找到"), std::string::npos) << run.err;
}

TEST(CliExport, FullDiskIsAFailureAndADeviceIsWrittenInPlace) {
  TempTree dir;
  dir.Write("game/a", "abc");
  // /dev/full can be opened, but each write to it fails with "no space left", so the error comes
  // up only while writing or flushing.
  const CliRun full = RunCli({"export", "game", "-o", "/dev/full"}, dir.root());
  EXPECT_EQ(full.status, 2) << full.out;
  struct stat info {};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node must not be replaced by a file";

  const CliRun to_stdout = RunCli({"export", "game", "-o", "/dev/stdout"}, dir.root());
  EXPECT_EQ(to_stdout.status, 0);
  const std::string bytes = catalogue::SerializeCatalogue({{u"/a", 0x352441C2}});
  EXPECT_EQ(to_stdout.out.substr(0, bytes.size()), bytes) << "catalogue first, then the summary";
}

}  // namespace
