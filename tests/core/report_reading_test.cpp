// The report pack reads: verify's and repair's, judged as a document would be, but read as a
// stream kept to a size and a depth, whatever the player's mail holds.
#include "repair/report_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

using repair::ReportStatus;

struct ReportCase {
  const char* what;
  std::string text;
  ReportStatus status;
  std::string release = {};               // kRead
  std::vector<std::u16string> keys = {};  // kRead
};

const char* const kVerifyReport =
    R"({"release": "1.0.3", "files": 6, "bytes": 12947, "ok": false, "error": null,
        "missing": ["/Tavrin.exe"],
        "differing": [{"path": "/UnityPlayer.dll", "expected": "a2912082", "actual": "7431708f"}],
        "unreadable": [{"path": "/Tavrin_Data/level0", "reason": "Permission denied"}],
        "unlisted": ["/stray.dll"], "catalogue": "./1.0.3", "catalogue_problem": null,
        "catalogues_searched": ["."]})";

// Reports that are read, and what is taken from them.
std::vector<ReportCase> ReadCases() {
  const std::vector<std::u16string> keys = {u"/Tavrin.exe", u"/UnityPlayer.dll",
                                            u"/Tavrin_Data/level0"};
  return {
      {"verify --json", kVerifyReport, ReportStatus::kRead, "1.0.3", keys},
      {"repair --json: its verification counts, not its files",
       std::string(R"({"dry_run": false, "files": [{"path": "/x.dll", "problem": "missing"}],)") +
           R"( "refused": [{"name": "../evil"}], "verification": )" + kVerifyReport + "}",
       ReportStatus::kRead, "1.0.3", keys},
      {"lists in another order: missing still first",
       R"({"unreadable": [{"path": "/c"}], "differing": [{"path": "/b"}], "missing": ["/a"],)"
       R"( "release": "1.0.1"})",
       ReportStatus::kRead,
       "1.0.1",
       {u"/a", u"/b", u"/c"}},
      {"a release in Latin-1 characters",
       R"({"release": "1.0.3é", "missing": ["/a"],)"
       R"( "differing": [], "unreadable": []})",
       ReportStatus::kRead,
       "1.0.3\xE9",
       {u"/a"}},
      {"a list given twice: the last one counts, as in a document",
       R"({"release": "1.0.3", "missing": [1], "differing": [], "unreadable": [{"qath": "/x"}],)"
       R"( "missing": ["/m"], "unreadable": [{"path": "/u", "path": "/v"}]})",
       ReportStatus::kRead,
       "1.0.3",
       {u"/m", u"/v"}},
      {"nested unknown fields are passed over",
       R"({"release": "1.0.3", "extra": {"missing": [1, 2], "a": [[[{}]]]}, "missing": [],)"
       R"( "differing": [], "unreadable": [{"reason": "x", "path": "/u", "more": [1]}]})",
       ReportStatus::kRead,
       "1.0.3",
       {u"/u"}},
  };
}

// Reports that are none, and the limits on either side of their edges.
std::vector<ReportCase> RefusedCases() {
  return {
      {"release null: the installation was not checked",
       R"({"release": null, "missing": [], "differing": [], "unreadable": []})",
       ReportStatus::kNoRelease},
      {"release an object", R"({"release": {}, "missing": [], "differing": [], "unreadable": []})",
       ReportStatus::kNoRelease},
      {"not JSON", "release 1.0.3", ReportStatus::kNotAReport},
      {"JSON cut short", std::string(kVerifyReport).substr(0, 120), ReportStatus::kNotAReport},
      {"an array", R"([{"release": "1.0.3"}])", ReportStatus::kNotAReport},
      {"a string", R"("1.0.3")", ReportStatus::kNotAReport},
      {"no release key", R"({"missing": [], "differing": [], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"a list missing", R"({"release": "1.0.3", "missing": [], "differing": []})",
       ReportStatus::kNotAReport},
      {"a list that is no array",
       R"({"release": "1.0.3", "missing": {}, "differing": [], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"a missing entry that is no string",
       R"({"release": "1.0.3", "missing": [7], "differing": [], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"a differing entry without its path",
       R"({"release": "1.0.3", "missing": [], "differing": [{"expected": "0"}], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"a path that is no string",
       R"({"release": "1.0.3", "missing": [], "differing": [{"path": ["/a"]}], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"a release beyond one byte a character",
       R"({"release": "版本", "missing": [], "differing": [], "unreadable": []})",
       ReportStatus::kNotAReport},
      {"64 levels, the object among them: still read",
       std::string(R"({"release": "1.0.3", "missing": [], "differing": [], "unreadable": [],)") +
           R"( "x": )" + std::string(63, '[') + std::string(63, ']') + "}",
       ReportStatus::kRead,
       "1.0.3",
       {}},
      {"65 levels",
       std::string(R"({"release": "1.0.3", "missing": [], "differing": [], "unreadable": [],)") +
           R"( "x": )" + std::string(64, '[') + std::string(64, ']') + "}",
       ReportStatus::kTooDeep},
      {"100,000 nested arrays", std::string(100000, '[') + std::string(100000, ']'),
       ReportStatus::kTooDeep},
      {"a path of 64 KiB: still read",
       R"({"release": "1.0.3", "missing": [")" + std::string(65535, 'a') +
           R"("], "differing": [], "unreadable": []})",
       ReportStatus::kRead,
       "1.0.3",
       {u"a" + std::u16string(65534, u'a')}},
      {"a text past 64 KiB, escapes and all",
       R"({"release": "1.0.3", "note": ")" + std::string(50000, 'a') + std::string(20000, '\\') +
           R"("})",
       ReportStatus::kTooLongToken},
      {"a number past 64 KiB", R"({"release": "1.0.3", "files": )" + std::string(70000, '9') + "}",
       ReportStatus::kTooLongToken},
  };
}

TEST(ReportReading, ReportsAreJudgedAsTheirDocumentWouldBe) {
  std::vector<ReportCase> cases = ReadCases();
  for (ReportCase& c : RefusedCases()) cases.push_back(std::move(c));
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    const repair::ReportReading reading = repair::ParseReport(c.text);
    EXPECT_EQ(reading.status, c.status);
    if (c.status != ReportStatus::kRead) continue;
    EXPECT_EQ(reading.release, c.release);
    EXPECT_EQ(reading.keys, c.keys);
  }
}

// Bytes without end: white space, then whatever. Nothing is kept of them, so only the count
// stops the reading.
class EndlessSpace : public archive::ByteSource {
 public:
  std::size_t Read(char* buffer, std::size_t size, platform::Error* /*error*/) override {
    std::fill_n(buffer, size, ' ');
    given += size;
    return size;
  }
  std::size_t given = 0;
};

TEST(ReportReading, AReportPastTheSizeIsRefusedUnreadPastIt) {
  EndlessSpace source;
  EXPECT_EQ(repair::ReadReport(&source).status, ReportStatus::kTooLarge);
  EXPECT_LE(source.given, repair::kLongestReport + 64 * 1024);
}

class FailingSource : public archive::ByteSource {
 public:
  std::size_t Read(char* buffer, std::size_t size, platform::Error* error) override {
    const std::string start = R"({"release": "1.0.3", )";
    *error = platform::Error(EIO);
    std::copy_n(start.data(), std::min(size, start.size()), buffer);
    return std::min(size, start.size());
  }
};

TEST(ReportReading, AReadThatFailsIsTheSystemsReason) {
  FailingSource source;
  const repair::ReportReading reading = repair::ReadReport(&source);
  EXPECT_EQ(reading.status, ReportStatus::kUnreadable);
  EXPECT_EQ(reading.error.code(), EIO);
}

}  // namespace
