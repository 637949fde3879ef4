// A support bundle's verification report, as pack --for reads it: the one entry taken, the keys
// read as from verify --json; a bundle without it, with it twice, with it oversized (by its
// directory, or a bomb whose directory understates what its data inflates to), encrypted or cut
// is refused with its status; a file that is no zip archive is read as a report itself.
#include "repair/bundle_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/byte_source.h"
#include "support/archive_forge.h"
#include "support/temp_tree.h"

namespace {

using repair::ReportStatus;

const std::string kReport =
    R"({"release": "1.0.3", "missing": ["/Tavrin_Data/level0"],
        "differing": [{"path": "/UnityPlayer.dll", "expected": "a2912082", "actual": "7431708f"}],
        "unreadable": []})";

// The archive with every header's uncompressed size (local and directory) set to size: a forger's
// directory that claims little for data that inflates to much.
std::string WithClaimedSize(std::string zip, std::uint32_t size) {
  const auto patch = [&](const char* signature, std::size_t offset) {
    for (std::size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 4)) {
      for (int i = 0; i < 4; ++i) zip[at + offset + i] = static_cast<char>(size >> (8 * i));
    }
  };
  patch("PK\3\4", 22);
  patch("PK\1\2", 24);
  return zip;
}

TEST(BundleReport, TheVerificationReportIsTakenFromTheBundle) {
  TempTree tree;
  tree.Write("bundle.zip", ZipOf({{"manifest.json", {"{}"}},
                                  {"logs/output_log.txt", {"a log\n"}},
                                  {"verification.json", {kReport}}}));
  const repair::ReportReading reading = repair::ReadReportOrBundle(tree.Path("bundle.zip"));
  ASSERT_EQ(reading.status, ReportStatus::kRead);
  EXPECT_TRUE(reading.in_bundle);
  EXPECT_EQ(reading.release, "1.0.3");
  EXPECT_EQ(reading.keys,
            (std::vector<std::u16string>{u"/Tavrin_Data/level0", u"/UnityPlayer.dll"}));

  tree.Write("report.json", kReport);
  const repair::ReportReading plain = repair::ReadReportOrBundle(tree.Path("report.json"));
  EXPECT_EQ(plain.status, ReportStatus::kRead);
  EXPECT_FALSE(plain.in_bundle);
  EXPECT_EQ(plain.keys, reading.keys);
}

TEST(BundleReport, AForgedBundleIsRefused) {
  struct Case {
    const char* name;
    std::string bundle;
    ReportStatus status;
    platform::ErrorCode cause = 0;  // kUnreadable: the error
  };
  const std::uint64_t over = repair::kLongestBundleReport + 1;
  const std::string whole = ZipOf({{"verification.json", {kReport}}});
  ZipMember encrypted{"verification.json", {kReport}};
  encrypted.encrypted = true;
  const Case cases[] = {
      {"no verification.json", ZipOf({{"manifest.json", {"{}"}}}), ReportStatus::kNoBundleReport},
      {"an empty archive, as the log reader takes it", ZipOf({}), ReportStatus::kUnreadable,
       archive::kDamagedArchive},
      {"one in a folder is not the bundle's", ZipOf({{"logs/verification.json", {kReport}}}),
       ReportStatus::kNoBundleReport},
      {"twice", ZipOf({{"verification.json", {kReport}}, {"verification.json", {kReport}}}),
       ReportStatus::kSeveralBundleReports},
      {"oversized by its directory", ZipOf({{"verification.json", {" ", over}}}),
       ReportStatus::kBundleReportTooLarge},
      // Inflated no further than the 1 KiB claimed, where its CRC-32 fails.
      {"a bomb whose directory claims 1 KiB",
       WithClaimedSize(ZipOf({{"verification.json", {" ", over}}}), 1024),
       ReportStatus::kUnreadable, archive::kDamagedData},
      {"encrypted", ZipOf({encrypted}), ReportStatus::kUnreadable, archive::kEncryptedEntry},
      {"cut", whole.substr(0, whole.size() - 10), ReportStatus::kUnreadable,
       archive::kDamagedArchive},
      {"no report inside", ZipOf({{"verification.json", {"[1, 2]"}}}), ReportStatus::kNotAReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("bundle.zip", c.bundle);
    const repair::ReportReading reading = repair::ReadReportOrBundle(tree.Path("bundle.zip"));
    EXPECT_EQ(reading.status, c.status) << reading.error.code();
    EXPECT_TRUE(reading.in_bundle);
    EXPECT_TRUE(reading.keys.empty());
    if (c.cause != 0) {
      EXPECT_EQ(reading.error.code(), c.cause);
    }
  }
}

// A source over bytes held, which fails the test when it is read again after its end.
class OnceThrough : public archive::ByteSource {
 public:
  explicit OnceThrough(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* /*error*/) override {
    EXPECT_FALSE(m_ended) << "read again after its end (a terminal would wait)";
    const std::size_t count = std::min(size, m_bytes.size() - m_at);
    std::memcpy(buffer, m_bytes.data() + m_at, count);
    m_at += count;
    m_ended = count < size;
    return count;
  }

 private:
  std::string m_bytes;
  std::size_t m_at = 0;
  bool m_ended = false;
};

TEST(BundleReport, OnAStreamABundleIsNamedAsSuchAndAReportIsReadWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    ReportStatus status;
  };
  const Case cases[] = {
      {"a report", kReport, ReportStatus::kRead},
      {"a bundle", ZipOf({{"verification.json", {kReport}}}), ReportStatus::kUnreadable},
      {"shorter than a zip's magic", "{}", ReportStatus::kNotAReport},
      {"nothing", "", ReportStatus::kNotAReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnceThrough source(c.bytes);
    const repair::ReportReading reading = repair::ReadReportStream(&source);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_FALSE(reading.in_bundle);
    if (c.status == ReportStatus::kRead) {
      EXPECT_EQ(reading.keys.size(), 2u);
    }
    if (c.status == ReportStatus::kUnreadable) {
      EXPECT_EQ(reading.error.code(), archive::kArchiveNotSeekable);
    }
  }
}

TEST(BundleReport, AFileThatCannotBeOpenedIsUnreadable) {
  TempTree tree;
  const repair::ReportReading reading = repair::ReadReportOrBundle(tree.Path("no-such.zip"));
  EXPECT_EQ(reading.status, ReportStatus::kUnreadable);
  EXPECT_FALSE(reading.error.ok());
}

}  // namespace
