// The command line as a hostile user meets it: links, pipes, devices, size limits, missing
// directories, empty arguments, escape sequences in names, full output devices. Nothing may be
// written where it should not be, nothing lost, nothing may hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/walk.h"
#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// start/ is the working directory with the catalogue "1.0.3", start/game the sample installation
// without its marker, start/elsewhere a directory outside it.
void PrepareStart(const TempTree& tree) {
  // This folder has to exist: links in the cases point into it, and a write through one of them
  // could only be noticed if it could succeed.
  tree.MakeDir("start/elsewhere");
  CopySampleInstallation(tree, "start/");
}

// The catalogue file an export of start/game must write.
std::string GameCatalogue(const TempTree& tree) {
  catalogue::Catalogue entries;
  // The expected bytes come from the tree as it stands at the time of the call, so files that a
  // case added under start/game are counted too.
  catalogue::WalkDirectory(tree.Path("start/game"), &entries, nullptr);
  return catalogue::SerializeCatalogue(entries);
}

// symlink_status looks at the link itself. fs::status would follow it and describe the target, so
// a link would never be seen as one.
bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

CliCall Args(std::vector<std::string> args) {
  CliCall call;
  call.args = std::move(args);
  return call;
}

// After shell commands that limit the run ("ulimit -f 0").
CliCall After(const std::string& before, std::vector<std::string> args) {
  CliCall call = Args(std::move(args));
  call.before = before;
  return call;
}

// With standard output sent to a file or device.
CliCall Into(const std::string& path, std::vector<std::string> args) {
  CliCall call = Args(std::move(args));
  call.stdout_path = path;
  return call;
}

// One row of the table below: prepare changes a fresh start/, call is run there, and check looks
// at the output and at what is left on disk. prepare and check may be empty; without check, only
// the status is compared.
struct Case {
  const char* name;
  std::function<void(const TempTree&)> prepare;
  CliCall call;  // run in start/, within a time limit
  int status;
  std::function<void(const TempTree&, const CliRun&)> check;
};

TEST(HostileCli, EveryCaseHolds) {
  const std::string earlier = "earlier catalogue";
  const Case cases[] = {
      {"marker is a dangling link",
       [](const TempTree& t) {
         ASSERT_EQ(symlink("../elsewhere/created", t.Path("start/game/Launcher.tav").c_str()), 0);
       },
       Args({"verify", "game"}), 0,
       [](const TempTree& t, const CliRun&) {
         EXPECT_FALSE(t.Exists("start/elsewhere/created")) << "written through the link";
         EXPECT_TRUE(IsLink(t.Path("start/game/Launcher.tav")));
       }},
      {"marker is a pipe nobody writes",
       [](const TempTree& t) {
         ASSERT_EQ(mkfifo(t.Path("start/game/Launcher.tav").c_str(), 0600), 0);
       },
       Args({"verify", "game"}), 0,
       [](const TempTree& t, const CliRun& run) {
         EXPECT_NE(run.err.find("Launcher.tav: not created (File exists); release 1.0.3"),
                   std::string::npos)
             << run.err;
         EXPECT_NE(run.out.find("版本正确!"), std::string::npos)
             << "the release is known all the same";
         EXPECT_TRUE(fs::is_fifo(fs::symlink_status(t.Path("start/game/Launcher.tav"))));
       }},
      {"marker is a directory", [](const TempTree& t) { t.MakeDir("start/game/Launcher.tav"); },
       Args({"verify", "game"}), 0,
       [](const TempTree& t, const CliRun&) {
         EXPECT_TRUE(fs::is_directory(t.Path("start/game/Launcher.tav")));
       }},
      {"marker cannot be written under a size limit",
       {},
       After("ulimit -f 0", {"verify", "game"}),
       0,
       [](const TempTree& t, const CliRun&) {
         EXPECT_FALSE(t.Exists("start/game/Launcher.tav")) << "an empty marker would stay";
       }},
      {"a link where a fixed temporary name would be",
       [&](const TempTree& t) {
         t.Write("start/elsewhere/precious", "precious");
         ASSERT_EQ(symlink("elsewhere/precious", t.Path("start/checkfile.dat.tmp").c_str()), 0);
       },
       Args({"export", "game"}), 0,
       [](const TempTree& t, const CliRun&) {
         EXPECT_EQ(t.Read("start/elsewhere/precious"), "precious");
         EXPECT_EQ(t.Read("start/checkfile.dat"), GameCatalogue(t));
       }},
      {"catalogue is a link: the file it names is replaced, the link stays",
       [&](const TempTree& t) {
         t.Write("start/elsewhere/real.dat", earlier);
         ASSERT_EQ(symlink("elsewhere/real.dat", t.Path("start/checkfile.dat").c_str()), 0);
       },
       Args({"export", "game"}), 0,
       [](const TempTree& t, const CliRun&) {
         EXPECT_TRUE(IsLink(t.Path("start/checkfile.dat")));
         EXPECT_EQ(t.Read("start/elsewhere/real.dat"), GameCatalogue(t));
         EXPECT_EQ(t.Names("start/elsewhere"), std::vector<std::string>{"real.dat"});
       }},
      {"export of a missing directory keeps the catalogue",
       [&](const TempTree& t) { t.Write("start/checkfile.dat", earlier); },
       Args({"export", "gmae"}), 2,
       [&](const TempTree& t, const CliRun& run) {
         EXPECT_EQ(t.Read("start/checkfile.dat"), earlier);
         EXPECT_NE(run.err.find("gmae"), std::string::npos) << run.err;
       }},
      {"export under a size limit keeps the catalogue and leaves nothing",
       [&](const TempTree& t) {
         t.Write("start/checkfile.dat", earlier);
         for (int i = 0; i < 40; ++i) t.Write("start/game/many/file" + std::to_string(i), "x");
       },
       After("ulimit -f 1", {"export", "game"}),  // 512 bytes: less than the catalogue
       2,
       [&](const TempTree& t, const CliRun& run) {
         EXPECT_EQ(t.Read("start/checkfile.dat"), earlier);
         EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
         EXPECT_EQ(t.Names("start"),
                   (std::vector<std::string>{"1.0.3", "1.0.3.sha256", "checkfile.dat", "elsewhere",
                                             "game"}));
       }},
      {"a 250-byte catalogue name under a size limit keeps the catalogue and leaves nothing",
       [&](const TempTree& t) {
         t.Write("start/" + std::string(250, 'c'), earlier);
         for (int i = 0; i < 40; ++i) t.Write("start/game/many/file" + std::to_string(i), "x");
       },
       After("ulimit -f 1", {"export", "game", "-o", std::string(250, 'c')}), 2,
       [&](const TempTree& t, const CliRun& run) {
         EXPECT_EQ(t.Read("start/" + std::string(250, 'c')), earlier);
         EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
         EXPECT_EQ(t.Names("start"),
                   (std::vector<std::string>{"1.0.3", "1.0.3.sha256", std::string(250, 'c'),
                                             "elsewhere", "game"}));
       }},
      {"-o '' and -o dir/ are refused and touch no '.tmp'",
       [](const TempTree& t) { t.Write("start/.tmp", "mine"); }, Args({"export", "game", "-o", ""}),
       2, [](const TempTree& t, const CliRun&) { EXPECT_EQ(t.Read("start/.tmp"), "mine"); }},
      {"-o dir/", [](const TempTree& t) { t.Write("start/elsewhere/.tmp", "mine"); },
       Args({"export", "game", "-o", "elsewhere/"}), 2,
       [](const TempTree& t, const CliRun&) {
         EXPECT_EQ(t.Names("start/elsewhere"), std::vector<std::string>{".tmp"});
       }},
      {"a file left out is named and makes the status 1",
       [](const TempTree& t) { ASSERT_EQ(mkfifo(t.Path("start/game/pipe").c_str(), 0600), 0); },
       Args({"export", "game"}), 1,
       [](const TempTree&, const CliRun& run) {
         EXPECT_NE(run.err.find("game/pipe"), std::string::npos) << run.err;
       }},
      {"-o - writes the catalogue to standard output",
       {},
       Args({"export", "game", "-o", "-"}),
       0,
       [](const TempTree& t, const CliRun& run) {
         EXPECT_EQ(run.out, GameCatalogue(t));
         EXPECT_NE(run.err.find("个文件"), std::string::npos) << "the summary on standard error";
       }},
      {"escape sequences in a name are shown escaped",
       [](const TempTree& t) { t.Write("start/game/\x1b[2J\r版本正确!", "x"); },
       Args({"verify", "game", "--unlisted"}), 0,
       [](const TempTree&, const CliRun& run) {
         EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
         EXPECT_NE(run.out.find("多余文件 /\\033[2J\\r版本正确!\n"), std::string::npos) << run.out;
       }},
      {"empty game directory", {}, Args({"verify", ""}), 2, {}},
      {"empty catalogue directory", {}, Args({"verify", "game", "--catalogues", ""}), 2, {}},
      {"empty log", {}, Args({"diagnose", "--log", ""}), 2, {}},
      {"empty game directory to export", {}, Args({"export", ""}), 2, {}},
      {"empty file name to checksum", {}, Args({"crc", ""}), 2, {}},
      {"crc to a full device", {}, Into("/dev/full", {"crc", "1.0.3"}), 2, {}},
      {"verify --json to a full device",
       {},
       Into("/dev/full", {"verify", "--json", "game"}),
       2,
       {}},
      {"diagnose --json to a full device",
       {},
       Into("/dev/full", {"diagnose", "--json", "game"}),
       2,
       [](const TempTree&, const CliRun& run) {
         EXPECT_NE(run.err.find("standard output"), std::string::npos) << run.err;
       }},
  };
  // A checker such as valgrind writes files of its own, so a file-size limit would end it.
  const bool checked = std::getenv("TAVRIN_CLI_WRAPPER") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (checked && !c.call.before.empty()) continue;
    TempTree tree;
    PrepareStart(tree);
    if (c.prepare) c.prepare(tree);
    CliCall call = c.call;
    call.cwd = tree.Path("start");
    call.launcher = "timeout 20";  // a hang fails the case (status 124) instead of the run
    const CliRun run = RunCli(call);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.check) c.check(tree, run);
  }
}

// Two exports of different trees into one file at the same moment: each replaces it whole, so
// it ends as one of the two catalogues, never a mixture, and no temporary file is left.
TEST(HostileCli, TwoExportsIntoOneFileAtOnce) {
  TempTree tree;
  PrepareStart(tree);
  for (int i = 0; i < 300; ++i) tree.Write("start/other/f" + std::to_string(i), std::to_string(i));
  for (int round = 0; round < 5; ++round) {
    CliRun first;
    CliRun second;
    std::thread a([&] {
      first = RunCli({"export", "game", "-o", "both.dat"}, tree.Path("start"));
    });
    std::thread b([&] {
      second = RunCli({"export", "other", "-o", "both.dat"}, tree.Path("start"));
    });
    a.join();
    b.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    catalogue::Catalogue read;
    ASSERT_TRUE(catalogue::ReadCatalogueFile(tree.Path("start/both.dat"), &read).ok());
    EXPECT_TRUE(read.size() == 300 || read.count(u"/Tavrin.exe") == 1) << read.size();
    EXPECT_EQ(tree.Read("start/both.dat"), catalogue::SerializeCatalogue(read)) << "whole";
  }
  EXPECT_EQ(tree.Names("start"), (std::vector<std::string>{"1.0.3", "1.0.3.sha256", "both.dat",
                                                           "elsewhere", "game", "other"}));
}

}  // namespace
