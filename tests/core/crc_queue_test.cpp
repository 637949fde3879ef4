// Files handed to the readers one at a time while results are taken back: whatever the number of
// workers and however adding and taking interleave, each result is the file's own, in the order
// added, and workers that ran out of files wait for more instead of leaving.
#include "checksum/crc_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checksum/parallel_crc.h"
#include "support/random_bytes.h"
#include "support/temp_tree.h"

namespace {

using checksum::CrcQueue;
using checksum::FileCrc;

bool Same(const FileCrc& a, const FileCrc& b) {
  return a.status == b.status && a.crc == b.crc && a.size == b.size && a.error == b.error;
}

// Small files, one split into ranges, a missing one and empty slots, in a shuffled order.
checksum::FileList MixedFiles(const TempTree& tree) {
  checksum::FileList files;
  for (int i = 0; i < 300; ++i) {
    files.push_back(tree.Write("f/" + std::to_string(i), RandomBytes(i * 37 % 5000, i)));
  }
  files.push_back(tree.Write("large", RandomBytes(checksum::kSplitBytes + 12345, 1)));
  files.push_back(tree.Path("missing"));
  for (int i = 0; i < 10; ++i) files.push_back(std::nullopt);
  std::shuffle(files.begin(), files.end(), std::mt19937(7));
  return files;
}

// Each case: how many workers, and how many results may wait before the oldest is taken (1: one
// file in flight at a time; large: everything added before anything is taken).
struct Interleaving {
  unsigned workers;
  std::size_t most_waiting;
};

// Empty slots are done as soon as they are added: taken back before a worker passed over them,
// the workers must start from the oldest slot still held, not from one already given back.
TEST(CrcQueue, EmptySlotsTakenBeforeAnyFileLeaveTheWorkersOnTheNextFile) {
  TempTree tree;
  const TestPath file = tree.Write("after-the-gaps", RandomBytes(5000, 3));
  for (unsigned workers : {1u, 2u, 7u}) {
    SCOPED_TRACE(workers);
    CrcQueue queue(workers);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 50; ++i) queue.Add(std::nullopt);
      for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(queue.NextReady());
        EXPECT_EQ(queue.TakeNext({}).status, FileCrc().status);
      }
      queue.Add(file);
      EXPECT_TRUE(Same(queue.TakeNext({}), checksum::CrcOfFile(file)));
    }
    queue.Close();
    EXPECT_EQ(queue.waiting(), 0u);
  }
}

TEST(CrcQueue, ResultsTakenWhileFilesAreAddedComeBackInOrder) {
  TempTree tree;
  const checksum::FileList files = MixedFiles(tree);
  std::vector<FileCrc> alone;
  for (const auto& file : files) alone.push_back(file ? checksum::CrcOfFile(*file) : FileCrc());
  for (const Interleaving& way : {Interleaving{1, 4}, Interleaving{2, 1}, Interleaving{2, 17},
                                  Interleaving{7, 3}, Interleaving{7, 100000}}) {
    SCOPED_TRACE(testing::Message() << way.workers << " workers, " << way.most_waiting);
    CrcQueue queue(way.workers);
    std::vector<FileCrc> taken;
    std::uint64_t bytes = 0;
    const checksum::ByteProgress progress = [&bytes](std::uint64_t more) { bytes += more; };
    for (const auto& file : files) {
      queue.Add(file);
      while (queue.NextReady()) taken.push_back(queue.TakeNext(progress));
      while (queue.waiting() >= way.most_waiting) taken.push_back(queue.TakeNext(progress));
    }
    queue.Close();
    while (queue.waiting() > 0) taken.push_back(queue.TakeNext(progress));
    EXPECT_FALSE(queue.NextReady()) << "nothing is left to take";
    ASSERT_EQ(taken.size(), files.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(Same(taken[i], alone[i])) << i;
      total += alone[i].size;
    }
    EXPECT_EQ(bytes, total) << "every byte read is told once";
  }
}

// The workers find the queue empty between files: they must wait for the next one, not end, or
// the second result would never come.
TEST(CrcQueue, WorkersThatRanOutWaitForFilesAddedLater) {
  TempTree tree;
  const auto first = tree.Write("first", "abc");
  const auto second = tree.Write("second", RandomBytes(checksum::kSplitBytes + 1, 2));
  for (unsigned workers : {2u, 5u}) {
    CrcQueue queue(workers);
    queue.Add(first);
    EXPECT_TRUE(Same(queue.TakeNext(), checksum::CrcOfFile(first))) << workers;
    EXPECT_EQ(queue.waiting(), 0u);
    queue.Add(second);
    EXPECT_TRUE(Same(queue.TakeNext(), checksum::CrcOfFile(second))) << workers;
    queue.Close();
  }
}

// The walk and the file lists take an empty slot without asking for progress, while the workers
// may have read the files after it already: those bytes are still told, with the next result
// taken with progress, so that a summary's total is every byte read.
TEST(CrcQueue, BytesReadBeyondAnEmptySlotAreToldWithTheNextFile) {
  TempTree tree;
  std::vector<platform::NativePath> files;
  std::uint64_t total = 0;
  for (int i = 0; i < 200; ++i) {
    files.push_back(tree.Write("f/" + std::to_string(i), RandomBytes(100 + i, i)));
    total += 100 + i;
  }
  for (unsigned workers : {1u, 2u, 7u}) {
    SCOPED_TRACE(workers);
    CrcQueue queue(workers);
    for (const auto& file : files) {
      queue.Add(std::nullopt);
      queue.Add(file);
    }
    queue.Close();
    std::uint64_t bytes = 0;
    const checksum::ByteProgress progress = [&bytes](std::uint64_t more) { bytes += more; };
    for (const auto& file : files) {
      EXPECT_TRUE(Same(queue.TakeNext(), FileCrc()));
      EXPECT_TRUE(Same(queue.TakeNext(progress), checksum::CrcOfFile(file)));
    }
    EXPECT_EQ(bytes, total);
  }
}

TEST(CrcQueue, EmptySlotsAreReadyAtOnceAndNothingWaitingIsNever) {
  for (unsigned workers : {1u, 4u}) {
    CrcQueue queue(workers);
    EXPECT_FALSE(queue.NextReady()) << workers;
    queue.Add(std::nullopt);
    EXPECT_TRUE(queue.NextReady()) << workers << ": no reader needed";
    EXPECT_TRUE(Same(queue.TakeNext(), FileCrc()));
    EXPECT_FALSE(queue.NextReady()) << workers;
  }
}

// A caller that stops early (a cancelled check) drops the queue with files not taken, some being
// read: the workers end with it, nothing hangs, and what was taken is right.
TEST(CrcQueue, DroppedWithResultsNotTakenEndsItsWorkers) {
  TempTree tree;
  std::vector<platform::NativePath> files;
  for (int i = 0; i < 200; ++i)
    files.push_back(tree.Write(std::to_string(i), RandomBytes(9000, i)));
  files.push_back(tree.Write("large", RandomBytes(checksum::kSplitBytes * 2, 3)));
  for (bool closed : {false, true}) {
    CrcQueue queue(3);
    for (const auto& file : files) queue.Add(file);
    if (closed) queue.Close();
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(Same(queue.TakeNext(), checksum::CrcOfFile(files[i]))) << i;
    }
  }
}

}  // namespace
