// Reading a file in place through a mapped window: the bytes are the file's, and a file cut short
// while its window is read makes the call fail (to be read instead) rather than end the process
// with SIGBUS; a SIGBUS elsewhere still ends it. Cutting a file that is open takes POSIX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>

#include "checksum/crc32.h"
#include "checksum/file_crc.h"
#include "platform/platform.h"
#include "support/random_bytes.h"
#include "support/temp_tree.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A stray SIGBUS ends the process: by the signal itself or, under AddressSanitizer, which handles
// SIGBUS to say where it happened, by its report of the signal (exit 3 is the child's own
// failure to set the fault up).
bool EndedBySigbus(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGBUS;
  return kAddressSanitizer && WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
         WEXITSTATUS(status) != 3;
}

constexpr std::size_t kWindow = 1 << 20;

class MappedWindow : public testing::Test {
 protected:
  void SetUp() override {
    bytes = RandomBytes(3 * kWindow + 5, 1);
    path = tree.Write("file", bytes);
    file = platform::OpenForReading(path, &error);
    ASSERT_TRUE(file.is_open());
  }
  void TearDown() override { platform::Faults() = {}; }

  TempTree tree;
  std::string bytes;
  platform::NativePath path;
  platform::Error error;
  platform::File file;
};

// Windows at aligned offsets, the last one running into the file's last, partly filled page.
TEST_F(MappedWindow, HoldsTheFilesBytes) {
  const struct {
    std::uint64_t offset;
    std::size_t length;
  } cases[] = {{0, kWindow}, {platform::kMappingAlignment, 17}, {2 * kWindow, kWindow + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    std::string seen;
    EXPECT_TRUE(file.UseMapped(c.offset, c.length, [&](const unsigned char* mapped) {
      seen.assign(reinterpret_cast<const char*>(mapped), c.length);
    }));
    EXPECT_EQ(seen, bytes.substr(c.offset, c.length));
  }
}

TEST_F(MappedWindow, IsRefusedWhereItCannotBeMapped) {
  bool used = false;
  const auto use = [&used](const unsigned char*) { used = true; };
  EXPECT_FALSE(file.UseMapped(4096, 100, use)) << "an offset not a multiple of the alignment";
  platform::Faults().fail_read = [](platform::ErrorCode*) { return false; };
  EXPECT_FALSE(file.UseMapped(0, 100, use)) << "a read fault hook sees every byte";
  EXPECT_FALSE(used);
}

// The file is cut to nothing while its window is read: touching the window's bytes faults, and
// the call returns false instead of the process dying. The file can still be read after.
TEST_F(MappedWindow, FailsWhenTheFileIsCutShortWhileRead) {
  bool cut = false;
  const bool used = file.UseMapped(kWindow, kWindow, [&](const unsigned char* mapped) {
    cut = truncate(path.c_str(), 0) == 0;
    volatile unsigned char last = mapped[kWindow - 1];
    (void)last;
  });
  ASSERT_TRUE(cut);
  EXPECT_FALSE(used);
  const checksum::FileCrc reread = checksum::CrcOfFile(path);
  EXPECT_EQ(reread.status, checksum::FileCrcStatus::kOk);
  EXPECT_EQ(reread.size, 0u) << "the file as it is now";
}

// A mapped file of ours cut short and touched outside any window being read: the guard lets the
// signal end the process, as it would have without the guard.
TEST_F(MappedWindow, ASigbusOutsideAWindowStillEndsTheProcess) {
  EXPECT_TRUE(file.UseMapped(0, 64, [](const unsigned char*) {}));  // the guard is in place
  EXPECT_EXIT(
      {
        void* view = mmap(nullptr, kWindow, PROT_READ, MAP_SHARED, open(path.c_str(), O_RDONLY), 0);
        if (view == MAP_FAILED || truncate(path.c_str(), 0) != 0) std::_Exit(3);
        volatile unsigned char byte = static_cast<const unsigned char*>(view)[kWindow - 1];
        (void)byte;
        std::_Exit(0);
      },
      EndedBySigbus, kAddressSanitizer ? "AddressSanitizer: BUS" : "");
}

// The checksum through windows equals the checksum of the bytes, for sizes around the window.
TEST(MappedChecksum, EqualsTheBytesOwnAroundTheWindowSizes) {
  TempTree tree;
  for (const std::size_t size :
       {kWindow - 1, kWindow, kWindow + 1, 4 * kWindow, 4 * kWindow + 1, 9 * kWindow + 12345}) {
    SCOPED_TRACE(size);
    const std::string bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
    const platform::NativePath path = tree.Write("file", bytes);
    std::uint64_t counted = 0;
    const checksum::FileCrc result =
        checksum::CrcOfFile(path, [&counted](std::uint64_t n) { counted += n; });
    EXPECT_EQ(result.status, checksum::FileCrcStatus::kOk);
    EXPECT_EQ(result.size, size);
    EXPECT_EQ(result.crc, checksum::Crc32Of(bytes.data(), bytes.size()));
    EXPECT_EQ(counted, size) << "every byte counted once";
  }
}

}  // namespace
