// The words for the core's outcomes: placeholders, and the choices the two edges make.
#include "resources/outcome_texts.h"
#include "resources/catalogue_texts.h"
#include "resources/checksum_texts.h"
#include "resources/verify_texts.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "resources/texts.h"

namespace {

TEST(Fill, ReplacesEachNamedPlaceholderAndLeavesTheRest) {
  struct Case {
    const char* pattern;
    const char* out;
  };
  const Case cases[] = {
      {"{a} and {b}", "1 and {x}"},           {"{a}{a}", "11"},
      {"no placeholder", "no placeholder"},   {"{unknown} {a}", "{unknown} 1"},
      {"open { brace {a", "open { brace {a"}, {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts::Fill(c.pattern, {{"a", "1"}, {"b", "{x}"}}), c.out) << c.pattern;
  }
  EXPECT_EQ(texts::Fill(std::wstring_view(L"{p}\u00A0!"), {{L"p", L"路径"}}), L"路径\u00A0!");
}

TEST(OutcomeTexts, TheWindowReportsAFileThatCannotBeOpenedAsMissing) {
  verify::Problem problem;
  problem.path = u"/数据/a.bin";
  const std::wstring missing = std::wstring(texts::kDataAbnormal) + L" 缺少文件! /数据/a.bin";
  const std::wstring differing = std::wstring(texts::kDataAbnormal) + L" 文件不一致! /数据/a.bin";
  problem.kind = verify::ProblemKind::kMissing;
  EXPECT_EQ(texts::ProblemReport(problem), missing);
  problem.kind = verify::ProblemKind::kUnreadable;
  EXPECT_EQ(texts::ProblemReport(problem), missing) << "locked: not opened";
  problem.opened = true;
  EXPECT_EQ(texts::ProblemReport(problem), differing) << "failed part way";
  problem.kind = verify::ProblemKind::kDiffering;
  EXPECT_EQ(texts::ProblemReport(problem), differing);
}

TEST(OutcomeTexts, OnlyTheCommandLineSpeaksOfAnEmptyCatalogue) {
  EXPECT_EQ(texts::WindowVerifyText(verify::VerifyStatus::kEmptyCatalogue), nullptr);
  EXPECT_EQ(texts::VerifyStatusText(verify::VerifyStatus::kEmptyCatalogue),
            std::wstring(texts::kEmptyCatalogue));
  for (verify::VerifyStatus status :
       {verify::VerifyStatus::kWrongDirectory, verify::VerifyStatus::kUnknownAssembly,
        verify::VerifyStatus::kNoCatalogue}) {
    EXPECT_NE(texts::WindowVerifyText(status), nullptr);
    EXPECT_EQ(texts::WindowVerifyText(status), texts::VerifyStatusText(status));
  }
  EXPECT_EQ(texts::VerifyStatusText(verify::VerifyStatus::kChecked), nullptr);
}

TEST(OutcomeTexts, CommandLineLines) {
  verify::Problem differing;
  differing.kind = verify::ProblemKind::kDiffering;
  differing.path = u"/a.txt";
  differing.expected = 0x352441C2;
  differing.actual = 0xAB;
  EXPECT_EQ(texts::ProblemLine(differing), "文件不一致 /a.txt 352441c2 000000ab");
  verify::Problem unreadable;
  unreadable.kind = verify::ProblemKind::kUnreadable;
  unreadable.path = u"/b";
  unreadable.error = platform::Error(EACCES, TAVRIN_NATIVE("b.bin"));
  EXPECT_EQ(texts::ProblemLine(unreadable), "无法读取 /b: " + platform::ErrorText(EACCES));
  EXPECT_EQ(texts::ErrorLine(unreadable.error),
            "tavrin-doctor-cli: b.bin: " + platform::ErrorText(EACCES))
      << "the file of the game that could not be read, by its path";

  verify::Verification result;
  result.release = "1.0.3";
  result.report.files = 3;
  result.report.bytes = 1536;
  result.report.problems = {differing};
  result.unlisted = {verify::Problem(), verify::Problem()};
  EXPECT_EQ(texts::VerifySummary(result, 0.5),
            "版本 1.0.3：校验 3 个文件，1.5 KiB，0.50 秒；缺少 0，不一致 1，无法读取 0，多余 2");
  EXPECT_EQ(texts::ExportSummary("out.dat", 2, 12, 1, 0), "out.dat: 2 个文件，12 B，1.00 秒");
  EXPECT_EQ(texts::ExportSummary("out.dat", 2, 12, 1, 3),
            "out.dat: 2 个文件，12 B，1.00 秒，跳过 3 个");
  EXPECT_EQ(texts::SkippedNameLine(TAVRIN_NATIVE("x.txt")),
            "tavrin-doctor-cli: skipped x.txt: name is not valid UTF-8");
  EXPECT_EQ(texts::CatalogueWriteText(catalogue::WriteStatus::kOk), nullptr);
  EXPECT_EQ(texts::CatalogueWriteText(catalogue::WriteStatus::kReplaceFailed),
            std::wstring(texts::kCatalogueWriteFailed));
}

// What the walk left out is named by the path its error carries; the words are those of the cause.
// Names as a terminal gets them: control characters as C escapes, and bytes that are not UTF-8
// (a GBK name, a cut character) as octal ones, so that the line is text and shows the bytes; in
// JSON only the controls are escaped, the rest becoming U+FFFD there.
TEST(OutcomeTexts, NamesArePrintableWhateverTheirBytes) {
  const struct {
    std::string name;
    std::string printable;
    std::string controls_escaped;
  } cases[] = {
      {"Tavrin_Data/日志.txt", "Tavrin_Data/日志.txt", "Tavrin_Data/日志.txt"},
      {"\xB1\xC0\xC0\xA3.txt", "\\261\\300\\300\\243.txt", "\xB1\xC0\xC0\xA3.txt"},  // 崩溃 in GBK
      {"a\x1b[2Jb\n", "a\\033[2Jb\\n", "a\\033[2Jb\\n"},
      {"csi\xC2\x9B"
       "1m",
       "csi\\302\\2331m", "csi\\302\\2331m"},                            // U+009B, a C1 control
      {"cut\xE6\x97", "cut\\346\\227", "cut\xE6\x97"},                   // a character cut short
      {"\xC0\xAF", "\\300\\257", "\xC0\xAF"},                            // an overlong "/"
      {"\xED\xA0\x80", "\\355\\240\\200", "\xED\xA0\x80"},               // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // U+1F600, whole
      {"\xF4\x90\x80\x80", "\\364\\220\\200\\200", "\xF4\x90\x80\x80"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts::Printable(c.name), c.printable) << c.name;
    EXPECT_EQ(texts::ControlsEscaped(c.name), c.controls_escaped) << c.name;
  }
}

TEST(OutcomeTexts, SkippedLinesNameThePathTheErrorCarries) {
  checksum::FileCrc unread;
  unread.status = checksum::FileCrcStatus::kReadError;
  unread.error = platform::Error(EIO, TAVRIN_NATIVE("a.bin"));
  EXPECT_EQ(texts::SkippedFileLine(unread),
            "tavrin-doctor-cli: skipped a.bin: " + platform::ErrorText(EIO));
  unread.status = checksum::FileCrcStatus::kNoMemory;
  unread.error = platform::Error(ENOMEM, TAVRIN_NATIVE("a.bin"));
  EXPECT_EQ(texts::SkippedFileLine(unread), "tavrin-doctor-cli: skipped a.bin: out of memory");
  EXPECT_EQ(texts::SkippedDirectoryLine(platform::Error(EACCES, TAVRIN_NATIVE("locked"))),
            "tavrin-doctor-cli: skipped locked: cannot list directory (" +
                platform::ErrorText(EACCES) + ")");
}

TEST(OutcomeTexts, ProgressWithAndWithoutTotals) {
  EXPECT_EQ(texts::ProgressText({3, 0, 2048, 0, 2.0}), "3 个文件  2.0 KiB  1.0 KiB/s");
  EXPECT_EQ(texts::ProgressText({3, 10, 2048, 6144, 2.0}),
            "3/10 个文件  2.0 KiB/6.0 KiB  1.0 KiB/s  剩余 4 秒");
  EXPECT_EQ(texts::HumanBytes(0), "0 B");
  EXPECT_EQ(texts::HumanBytes(std::uint64_t{3} << 40), "3.0 TiB");
  EXPECT_EQ(texts::HumanBytes(std::uint64_t{5} << 50), "5120.0 TiB");
}

}  // namespace
