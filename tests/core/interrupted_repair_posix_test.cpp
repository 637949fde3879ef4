// Repairs and packs ended part way, in a child process: killed (SIGKILL) in the middle of a copy,
// or ended by SIGTERM while a backup is copied inside a replacement. Nothing of theirs may stay
// once the next run of the same command is done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_io.h"
#include "catalogue/sha256_list.h"
#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "platform/platform.h"
#include "repair/pack_writer.h"
#include "repair/repair.h"
#include "support/temp_tree.h"

namespace {

std::uint32_t Crc(const std::string& bytes) {
  return checksum::Crc32Of(bytes.data(), bytes.size());
}

// Four chunks of the copy: a kill after the second leaves half a file behind.
const std::string kBig(1 << 20, 'g');

std::string Sha256Line(const std::u16string& key, const std::string& bytes) {
  return *catalogue::Sha256ListLine(key, checksum::Sha256Of(bytes.data(), bytes.size())) + "\n";
}

// start/ holds catalogue "1.0.3" naming /a.txt and /sub/b.bin, and its SHA-256 list; game/ has
// /sub/b.bin broken, good/ both files as catalogued.
void MakeInstallation(const TempTree& tree) {
  tree.Write("start/1.0.3",
             catalogue::SerializeCatalogue({{u"/a.txt", Crc("abc")}, {u"/sub/b.bin", Crc(kBig)}}));
  tree.Write("start/1.0.3.sha256", Sha256Line(u"/a.txt", "abc") + Sha256Line(u"/sub/b.bin", kBig));
  tree.Write("game/Launcher.tav", "1.0.3");
  tree.Write("game/a.txt", "abc");
  tree.Write("game/sub/b.bin", "old");
  tree.Write("good/a.txt", "abc");
  tree.Write("good/sub/b.bin", kBig);
}

repair::RepairResult Repair(const TempTree& tree) {
  return repair::RepairFromFolder(tree.Path("game"),
                                  verify::CatalogueSearch{tree.Path("start"), {}},
                                  verify::StandardVersionTable(), tree.Path("good"), {});
}

repair::PackWriteResult Pack(const TempTree& tree) {
  repair::PackRequest request;
  request.good_game = tree.Path("good");
  request.catalogue_folder = tree.Path("start");
  request.release = "1.0.3";
  request.keys = {u"/sub/b.bin"};
  request.output = tree.Path("out/fix.zip");
  return repair::WritePack(request);
}

// Runs work in a child process with hooks set only there; how the child ended.
int InChild(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A temporary's bytes are written in the n-th write and later ones; the process is killed there.
void KillAtWrite(int n, bool named) {
  if (named) platform::Faults().fail_unnamed = [](platform::ErrorCode*) { return true; };
  platform::Faults().fail_write = [n, count = 0](platform::ErrorCode*) mutable {
    if (++count == n) raise(SIGKILL);
    return false;
  };
}

// Whether the file system under folder gives unnamed files, as the kernel may not.
bool HasUnnamedFiles(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct Interruption {
  const char* name;
  bool named;  // the temporary has a name, as where the system has no unnamed files
};
const Interruption kInterruptions[] = {{"unnamed temporary", false}, {"named temporary", true}};

TEST(KilledRepair, LeavesNothingOnceTheNextRepairIsDone) {
  for (const Interruption& c : kInterruptions) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree);
    const int status = InChild([&] {
      KillAtWrite(3, c.named);
      Repair(tree);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(tree.Read("game/sub/b.bin"), "old");
    if (c.named) {
      EXPECT_EQ(tree.Names("game/sub").size(), 2u);  // the half-written temporary, as it was
    } else if (HasUnnamedFiles(tree.Path("game/sub"))) {
      EXPECT_EQ(tree.Names("game/sub"), std::vector<std::string>{"b.bin"});
    }
    EXPECT_TRUE(Repair(tree).ok());
    EXPECT_EQ(tree.Names("game/sub"), std::vector<std::string>{"b.bin"});
    EXPECT_EQ(tree.Read("game/sub/b.bin"), kBig);
  }
}

TEST(KilledPack, LeavesNothingOnceTheNextPackIsDone) {
  for (const Interruption& c : kInterruptions) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    MakeInstallation(tree);
    tree.Write("out/.fix.zip.tmp", "a user's file of a name close to a temporary's");
    tree.Write("out/.other.zip.tavrin-doctor-0123456789ab.tmp", "another pack's, not this one's");
    const int status = InChild([&] {
      KillAtWrite(3, c.named);
      Pack(tree);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (c.named) {
      EXPECT_EQ(tree.Names("out").size(), 3u);
    }
    ASSERT_EQ(Pack(tree).status, repair::PackWriteStatus::kWritten);
    EXPECT_EQ(tree.Names("out"),
              (std::vector<std::string>{".fix.zip.tmp", ".other.zip.tavrin-doctor-0123456789ab.tmp",
                                        "fix.zip"}));
  }
}

// SIGTERM while the old file is copied to the backup (no hard link: another file system), the
// new copy's temporary waiting beside the game file: both temporaries are removed.
TEST(TerminatedRepair, RemovesTheTemporariesOfNestedWrites) {
  TempTree tree;
  MakeInstallation(tree);
  const int status = InChild([&] {
    platform::RemoveTemporaryFilesOnInterrupt();
    platform::Faults().fail_unnamed = [](platform::ErrorCode*) { return true; };
    platform::Faults().fail_link = [](const platform::NativePath&, platform::ErrorCode* error) {
      *error = EXDEV;
      return true;
    };
    static bool backing_up = false;
    platform::Faults().fail_open = [](const platform::NativePath& path, platform::ErrorCode*) {
      backing_up = backing_up || path.find(".tavrin-doctor-backup") != std::string::npos;
      return false;
    };
    platform::Faults().fail_write = [](platform::ErrorCode*) {
      if (backing_up) raise(SIGTERM);
      return false;
    };
    Repair(tree);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(tree.Names("game/sub"), std::vector<std::string>{"b.bin"});
  EXPECT_EQ(tree.Read("game/sub/b.bin"), "old");
  ASSERT_EQ(tree.Names("game/.tavrin-doctor-backup").size(), 1u);
  const std::string run =
      "game/.tavrin-doctor-backup/" + tree.Names("game/.tavrin-doctor-backup")[0];
  EXPECT_EQ(tree.Names(run + "/sub"), std::vector<std::string>{});
}

}  // namespace
