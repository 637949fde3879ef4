// CRC-32 combination and the worker pool: every number of threads gives the results of one
// thread reading each file whole, in the same order.
#include "checksum/parallel_crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifdef TAVRIN_HAVE_ZLIB
#include <zlib.h>
#endif

#include "checksum/crc32_combine.h"
#include "support/random_bytes.h"
#include "support/temp_tree.h"

namespace {

using checksum::Crc32;
using checksum::FileCrc;

// n bytes of a random block repeated, then a random tail: cheap to make in any size. The block's
// length (a prime) is no divisor of the range size, so no two ranges of a file hold the same
// bytes and a range taken for another changes the result.
std::string LargeBytes(std::size_t n, std::uint32_t seed) {
  const std::string block = RandomBytes(65521, seed);
  std::string bytes;
  bytes.reserve(n);
  while (bytes.size() + block.size() <= n) bytes += block;
  return bytes + RandomBytes(n - bytes.size(), seed + 1);
}

TEST(Crc32Combine, PiecesGiveTheWhole) {
  EXPECT_EQ(checksum::Crc32Combine(checksum::Crc32Of("12345", 5), checksum::Crc32Of("6789", 4), 4),
            0xCBF43926u);
  EXPECT_EQ(checksum::Crc32Combine(0x12345678, 0, 0), 0x12345678u) << "nothing after A";
  const std::string data = RandomBytes(100000, 3);
  const Crc32 whole = checksum::Crc32Of(data.data(), data.size());
  std::mt19937 random(4);
  for (int round = 0; round < 200; ++round) {
    const std::size_t split = random() % (data.size() + 1);
    const Crc32 a = checksum::Crc32Of(data.data(), split);
    const Crc32 b = checksum::Crc32Of(data.data() + split, data.size() - split);
    ASSERT_EQ(checksum::Crc32Combine(a, b, data.size() - split), whole) << "split at " << split;
#ifdef TAVRIN_HAVE_ZLIB
    ASSERT_EQ(checksum::Crc32Combine(a, b, data.size() - split),
              crc32_combine64(a, b, static_cast<z_off64_t>(data.size() - split)));
#endif
  }
#ifdef TAVRIN_HAVE_ZLIB
  for (std::uint64_t length : {std::uint64_t{1} << 32, (std::uint64_t{1} << 40) + 12345}) {
    EXPECT_EQ(checksum::Crc32Combine(0xDEADBEEF, 0x01234567, length),
              crc32_combine64(0xDEADBEEF, 0x01234567, static_cast<z_off64_t>(length)))
        << "lengths beyond 4 GiB";
  }
#endif
}

struct Seen {
  std::vector<std::size_t> starting;
  std::vector<std::size_t> done;
  std::vector<FileCrc> results;  // a default value for an empty slot
  std::uint64_t bytes = 0;
};

Seen Checksum(const checksum::FileList& files, unsigned workers,
              std::size_t stop_after = SIZE_MAX) {
  Seen seen;
  checksum::ParallelCallbacks callbacks;
  callbacks.starting = [&](std::size_t i) { seen.starting.push_back(i); };
  callbacks.progress = [&](std::uint64_t bytes) { seen.bytes += bytes; };
  callbacks.done = [&](std::size_t i, const FileCrc* result) {
    seen.done.push_back(i);
    seen.results.push_back(result != nullptr ? *result : FileCrc());
    return seen.done.size() < stop_after;
  };
  checksum::ChecksumFiles(files, workers, callbacks);
  return seen;
}

bool Same(const FileCrc& a, const FileCrc& b) {
  return a.status == b.status && a.crc == b.crc && a.size == b.size && a.error == b.error;
}

// Many small files, files around the split size, an empty one, slots without a file, a missing
// file and a directory where a file should be.
TEST(ChecksumFiles, EveryNumberOfWorkersGivesTheResultsOfOne) {
  TempTree tree;
  checksum::FileList files;
  std::mt19937 random(5);
  for (int i = 0; i < 120; ++i) {
    files.push_back(tree.Write("small/" + std::to_string(i), RandomBytes(random() % 70000, i)));
  }
  for (std::uint64_t size : {checksum::kSplitBytes - 1, checksum::kSplitBytes,
                             checksum::kSplitBytes + 3 * checksum::kRangeBytes + 37}) {
    files.insert(files.begin() + 7 * files.size() / 13,
                 tree.Write("large/" + std::to_string(size), LargeBytes(size, 9)));
  }
  files.insert(files.begin() + 3, tree.Write("empty", ""));
  files.insert(files.begin() + 5, std::nullopt);
  files.push_back(tree.Path("missing"));
  files.push_back(tree.MakeDir("a-directory"));
  files.push_back(std::nullopt);

  const Seen one = Checksum(files, 1);
  ASSERT_EQ(one.done.size(), files.size());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(one.done[i], i);
    if (!files[i]) continue;
    EXPECT_TRUE(Same(one.results[i], checksum::CrcOfFile(*files[i]))) << i;
    total += one.results[i].size;
  }
  EXPECT_EQ(one.bytes, total);
  for (unsigned workers : {2u, 7u}) {
    SCOPED_TRACE(workers);
    const Seen many = Checksum(files, workers);
    EXPECT_EQ(many.done, one.done);
    EXPECT_EQ(many.starting, one.starting) << "the same files announced in the same order";
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(Same(many.results[i], one.results[i])) << i;
    }
    EXPECT_EQ(many.bytes, total);
  }
}

// One file alone, of each size around the chunk, the range and the split size (and 0, 1, odd
// sizes): every number of workers gives the CRC of its bytes in one piece, and the open file
// reports the size it has. A lone large file is read by all the workers, through ranges they
// take as soon as its handle shows its size.
TEST(ChecksumFiles, ALoneFileOfEverySizeAroundTheBoundariesGivesItsWholeCrc) {
  constexpr std::uint64_t kChunk = checksum::kChunkBytes;
  constexpr std::uint64_t kRange = checksum::kRangeBytes;
  constexpr std::uint64_t kSplit = checksum::kSplitBytes;
  const std::uint64_t sizes[] = {0,
                                 1,
                                 17,
                                 kChunk - 1,
                                 kChunk,
                                 kChunk + 1,
                                 kRange - 1,
                                 kRange + 1,
                                 kSplit - 1,
                                 kSplit,
                                 kSplit + 1,
                                 kSplit + kChunk + 7,
                                 kSplit + kRange - 1,
                                 kSplit + kRange,
                                 kSplit + kRange + 1};
  TempTree tree;
  for (const std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = LargeBytes(static_cast<std::size_t>(size), 11);
    const platform::NativePath path = tree.Write("file", bytes);
    const Crc32 whole = checksum::Crc32Of(bytes.data(), bytes.size());

    platform::Error error;
    std::int64_t reported = -1;
    const platform::File opened =
        platform::OpenForChunks(path, checksum::kChunkBytes, &reported, &error);
    ASSERT_TRUE(opened.is_open());
    EXPECT_EQ(reported, static_cast<std::int64_t>(size));

    for (unsigned workers : {1u, 2u, 3u}) {
      SCOPED_TRACE(workers);
      const Seen seen = Checksum({path}, workers);
      ASSERT_EQ(seen.results.size(), 1u);
      EXPECT_EQ(seen.results[0].status, checksum::FileCrcStatus::kOk);
      EXPECT_EQ(seen.results[0].size, size);
      EXPECT_EQ(seen.results[0].crc, whole);
      EXPECT_EQ(seen.bytes, size) << "every byte counted once";
    }
  }
}

// Ranges read by position, cut at and beside the chunk boundary, give each piece's CRC, and the
// pieces combined give the whole; a range past the end reads nothing.
TEST(CrcOfRange, PiecesAroundTheChunkBoundaryCombineToTheWhole) {
  constexpr std::uint64_t kChunk = checksum::kChunkBytes;
  const std::string bytes = LargeBytes(static_cast<std::size_t>(3 * kChunk + 5), 12);
  TempTree tree;
  const platform::NativePath path = tree.Write("file", bytes);
  platform::Error error;
  platform::File file = platform::OpenForReading(path, &error);
  ASSERT_TRUE(file.is_open());
  const std::uint64_t cuts[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 3};
  for (const std::uint64_t cut : cuts) {
    SCOPED_TRACE(cut);
    const FileCrc head = checksum::CrcOfRange(file, 0, cut);
    const FileCrc tail = checksum::CrcOfRange(file, cut, UINT64_MAX);
    ASSERT_EQ(head.size, cut);
    ASSERT_EQ(tail.size, bytes.size() - cut);
    EXPECT_EQ(head.crc, checksum::Crc32Of(bytes.data(), static_cast<std::size_t>(cut)));
    EXPECT_EQ(checksum::Crc32Combine(head.crc, tail.crc, tail.size),
              checksum::Crc32Of(bytes.data(), bytes.size()));
  }
  const FileCrc beyond = checksum::CrcOfRange(file, bytes.size() + 1, kChunk);
  EXPECT_EQ(beyond.status, checksum::FileCrcStatus::kOk);
  EXPECT_EQ(beyond.size, 0u);
}

// A process limit or a small address space refuses threads part way: the threads already made
// share the work (or the calling thread does it alone), with the results of one thread, and
// none is left unjoined.
TEST(ChecksumFiles, ThreadsTheSystemRefusesAreDoneWithout) {
  TempTree tree;
  checksum::FileList files;
  for (int i = 0; i < 40; ++i) files.push_back(tree.Write(std::to_string(i), RandomBytes(9000, i)));
  files.push_back(tree.Write("large", LargeBytes(checksum::kSplitBytes + 5, 2)));
  files.push_back(tree.Path("missing"));
  const Seen one = Checksum(files, 1);
  for (std::size_t allowed : {0u, 1u, 3u}) {
    SCOPED_TRACE(allowed);
    std::vector<std::size_t> asked;
    checksum::ThreadStartFault() = [&](std::size_t made) {
      asked.push_back(made);
      return made >= allowed;
    };
    const Seen refused = Checksum(files, 6);
    checksum::ThreadStartFault() = nullptr;
    ASSERT_EQ(asked.size(), allowed + 1) << "no thread is asked for after a refusal";
    EXPECT_EQ(asked.back(), allowed);
    EXPECT_EQ(refused.done, one.done);
    EXPECT_EQ(refused.starting, one.starting);
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(Same(refused.results[i], one.results[i])) << i;
    }
    EXPECT_EQ(refused.bytes, one.bytes);
  }
}

TEST(ChecksumFiles, StoppingReportsNothingAfter) {
  TempTree tree;
  checksum::FileList files;
  for (int i = 0; i < 50; ++i) files.push_back(tree.Write(std::to_string(i), RandomBytes(5000, i)));
  for (unsigned workers : {1u, 4u}) {
    const Seen seen = Checksum(files, workers, 3);
    EXPECT_EQ(seen.done, (std::vector<std::size_t>{0, 1, 2})) << workers;
  }
}

// A list longer than the files handed to the readers ahead of the one reported: every file past
// the first few thousand is still read, in its place, and a stop there reports nothing after.
TEST(ChecksumFiles, ListsLongerThanTheFilesHandedAheadAreReadWhole) {
  TempTree tree;
  checksum::FileList files;
  for (int i = 0; i < 5000; ++i) {
    files.push_back(i % 613 == 0 ? std::nullopt
                                 : std::optional<platform::NativePath>(
                                       tree.Write(std::to_string(i), std::to_string(i))));
  }
  for (unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    const Seen seen = Checksum(files, workers);
    ASSERT_EQ(seen.done.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      ASSERT_EQ(seen.done[i], i);
      if (files[i]) {
        ASSERT_TRUE(Same(seen.results[i], checksum::CrcOfFile(*files[i]))) << i;
      }
    }
    EXPECT_EQ(Checksum(files, workers, 4500).done.size(), 4500u);
  }
}

}  // namespace
