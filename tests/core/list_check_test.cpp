// Checking files against a checksum list: outcomes per line, counts, and what is never opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "checksum/list_check.h"
#include "support/temp_tree.h"

namespace {

using checksum::CheckStatus;

// Each line the observer heard of, as "status name" or "bad N".
class Recorder : public checksum::ListCheckObserver {
 public:
  // The word is looked up by the numeric value of check.status, so kNames has to follow the order
  // of the CheckStatus enumerators. A new status needs its word at the same place here, or the
  // lookup reads past the end of the array.
  void OnEntry(const checksum::ListEntry& entry, const checksum::EntryCheck& check) override {
    static const char* const kNames[] = {"match", "mismatch", "unread", "outside", "nomem"};
    heard.push_back(std::string(kNames[static_cast<int>(check.status)]) + " " + entry.name);
  }
  void OnBadLine(std::uint64_t line_number) override {
    heard.push_back("bad " + std::to_string(line_number));
  }
  // Entries and bad lines go into one list, so a test can compare the order between the two kinds
  // as well as within each.
  std::vector<std::string> heard;
};

// root/ holds a.txt ("abc", 352441c2) and sub/b.txt ("123456789", cbf43926).
class ListCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("root/a.txt", "abc");
    tree.Write("root/sub/b.txt", "123456789");
  }
  // Hooks set through Faults() outlast the test body, and those set in this fixture capture its
  // locals by reference. Emptying them keeps a later open or read from calling into a frame that
  // is gone.
  void TearDown() override { platform::Faults() = {}; }

  // The list is written next to root/, not below it, and reaches CheckList as an open file. The
  // recorder is not emptied here, so a test that calls Check more than once and compares heard has
  // to clear it in between.
  checksum::ListCheck Check(const std::string& list, const platform::NativePath& root,
                            const checksum::CheckOptions& options = {}) {
    tree.Write("list", list);
    platform::Error error;
    platform::File file = platform::OpenForReading(tree.Path("list"), &error);
    EXPECT_TRUE(file.is_open());
    return checksum::CheckList(file, root, &recorder, options);
  }

  TempTree tree;
  Recorder recorder;
};

TEST_F(ListCheckTest, EachLineGetsItsOutcomeInOrder) {
  const checksum::ListCheck result = Check(
      "352441c2  /a.txt\n"
      "# a comment\n"
      "\n"
      "00000000  sub/b.txt\n"
      "not a checksum line\n"
      "cbf43926  /gone.txt\r\n"
      "CBF43926  sub/b.txt",  // upper case, no line end at the end of the list
      tree.Path("root"));
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"match /a.txt", "mismatch sub/b.txt", "bad 5",
                                                      "unread /gone.txt", "match sub/b.txt"}));
  EXPECT_EQ(result.matched, 2u);
  EXPECT_EQ(result.mismatched, 1u);
  EXPECT_EQ(result.unreadable, 1u);
  EXPECT_EQ(result.bad_lines, 1u);
  EXPECT_FALSE(result.ok());
}

TEST_F(ListCheckTest, AllMatchedIsOkButAListWithoutEntriesIsNot) {
  EXPECT_TRUE(Check("352441c2  a.txt\ncbf43926  /sub/b.txt\n", tree.Path("root")).ok());
  // As Notepad saves it: a byte-order mark first, CRLF line ends.
  EXPECT_TRUE(Check("\xEF\xBB\xBF"
                    "352441c2  a.txt\r\ncbf43926  /sub/b.txt\r\n",
                    tree.Path("root"))
                  .ok());
  // A bad line alone leaves ok() true, as the strict test below shows. What makes it false here is
  // that the list has no entry at all.
  const checksum::ListCheck empty = Check("# nothing\n\nrubbish\n", tree.Path("root"));
  EXPECT_EQ(empty.entries(), 0u);
  EXPECT_EQ(empty.bad_lines, 1u);
  EXPECT_FALSE(empty.ok());
}

// Which form a list is read in, and what each form then takes for a comment or an entry.
TEST_F(ListCheckTest, TheFormIsFoundFromTheListItself) {
  using checksum::ListFormat;
  struct Case {
    const char* what;
    std::string list;
    ListFormat format;
    std::vector<std::string> heard;
  };
  // The first line that is an entry in either form, or a ; header, settles the form for the rest
  // of the list, and lines in the other form are bad from then on: after "352441c2  a.txt" the
  // line "sub/b.txt CBF43926" gives "bad 2". Rubbish and # lines settle nothing. An SFV name
  // written with a backslash is reported with a slash.
  const Case cases[] = {
      {"crc first", "352441c2  a.txt\n", ListFormat::kChecksum, {"match a.txt"}},
      {"SFV without a header", "a.txt 352441C2\n", ListFormat::kSfv, {"match a.txt"}},
      {"an SFV header decides before any entry",
       "; written by some tool\n\nsub\\b.txt CBF43926\r\n;; another comment\r\n",
       ListFormat::kSfv,
       {"match sub/b.txt"}},
      {"a bad first line decides nothing",
       "rubbish\na.txt 352441c2\n",
       ListFormat::kSfv,
       {"bad 1", "match a.txt"}},
      {"a # comment before SFV lines",
       "# notes\na.txt 352441c2\n",
       ListFormat::kSfv,
       {"match a.txt"}},
      {"SFV lines in a crc list are bad",
       "352441c2  a.txt\nsub/b.txt CBF43926\n; no comment here\n",
       ListFormat::kChecksum,
       {"match a.txt", "bad 2", "bad 3"}},
      {"crc lines in an SFV list are bad, # names an entry",
       "a.txt 352441c2\ncbf43926  sub/b.txt\n#x 00000000\n",
       ListFormat::kSfv,
       {"match a.txt", "bad 2", "unread #x"}},
      {"comments only", "# one\n\n", ListFormat::kUnknown, {}},
  };
  for (const Case& c : cases) {
    // One recorder serves all the cases, so what the case before left in it has to go first.
    recorder.heard.clear();
    const checksum::ListCheck result = Check(c.list, tree.Path("root"));
    EXPECT_EQ(result.format, c.format) << c.what;
    EXPECT_EQ(recorder.heard, c.heard) << c.what;
  }
}

TEST_F(ListCheckTest, IgnoringMissingFilesPassesOverOnlyFilesThatAreNotThere) {
  const std::string list = "352441c2  a.txt\n00000000  gone.txt\n00000000  sub\n";
  // The value reaches CheckOptions by position, so reordering its options would silently switch on
  // another one here.
  const checksum::CheckOptions ignore{true};
  const checksum::ListCheck result = Check(list, tree.Path("root"), ignore);
  // A directory is there but unreadable: still a failure.
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"match a.txt", "unread sub"}));
  EXPECT_EQ(result.missing_ignored, 1u);
  EXPECT_EQ(result.unreadable, 1u);
  // One line matched, one was unreadable and one was passed over. The last still counts as a
  // checksum line, although the observer hears nothing of it.
  EXPECT_EQ(result.checksum_lines(), 3u);

  recorder.heard.clear();
  const checksum::ListCheck only_missing = Check("00000000  gone.txt\n", tree.Path("root"), ignore);
  EXPECT_TRUE(recorder.heard.empty());
  EXPECT_EQ(only_missing.checksum_lines(), 1u);
  EXPECT_FALSE(only_missing.ok()) << "no file was checked";
  EXPECT_TRUE(Check("352441c2  a.txt\n00000000  gone.txt\n", tree.Path("root"), ignore).ok());
  EXPECT_FALSE(Check("352441c2  a.txt\n00000000  gone.txt\n", tree.Path("root")).ok());
}

TEST_F(ListCheckTest, StrictFailsAListWithABadLine) {
  const checksum::ListCheck result = Check("352441c2  a.txt\nrubbish\n", tree.Path("root"));
  EXPECT_TRUE(result.ok());
  EXPECT_FALSE(result.ok(true));
  EXPECT_TRUE(Check("352441c2  a.txt\n# comment\n", tree.Path("root")).ok(true));
}

TEST_F(ListCheckTest, WithoutARootNamesAreTakenAsTheyAre) {
  const std::string absolute = std::string(tree.Path("root/a.txt"));
  EXPECT_TRUE(Check("352441c2  " + absolute + "\n", {}).ok());
}

TEST_F(ListCheckTest, UnderARootNothingAboveItIsOpened) {
  // This file has the same content as a.txt and the list gives its true checksum, so opening it by
  // mistake would show up as a match.
  tree.Write("secret", "abc");
  std::vector<platform::NativePath> opened;
  // The hook only takes notes: returning false lets each open go ahead.
  platform::Faults().fail_open = [&opened](const platform::NativePath& path, platform::ErrorCode*) {
    opened.push_back(path);
    return false;
  };
  const checksum::ListCheck result =
      Check("352441c2  ../secret\n352441c2  /sub/../../secret\n352441c2  ..\\secret\n",
            tree.Path("root"));
  // The hook refers to opened, a local that is gone before TearDown runs.
  platform::Faults() = {};
  // Names that lead outside count as unreadable in the totals; only the observer gets a separate
  // status for them.
  EXPECT_EQ(result.unreadable, 3u);
  EXPECT_EQ(recorder.heard.front(), "outside ../secret");
  ASSERT_EQ(opened.size(), 1u) << "only the list itself";
  EXPECT_EQ(opened[0], tree.Path("list"));
}

TEST_F(ListCheckTest, AnOverlongLineIsBadAndNotKept) {
  // The checksum and the two spaces come on top of kMaxListLine, so the line is ten bytes over the
  // limit.
  const std::string overlong = "352441c2  " + std::string(checksum::kMaxListLine, 'x') + "\n";
  const checksum::ListCheck result = Check(overlong + "352441c2  a.txt\n", tree.Path("root"));
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"bad 1", "match a.txt"}));
  EXPECT_EQ(result.bad_lines, 1u);
}

TEST_F(ListCheckTest, AReadErrorInTheListStopsTheCheck) {
  std::string list;
  // Each line is 16 bytes, which makes a list of 80000 bytes, more than the 65536 of the first
  // read.
  for (int i = 0; i < 5000; ++i) list += "352441c2  a.txt\n";  // more than one read of the list
  tree.Write("list", list);
  platform::Error error;
  platform::File file = platform::OpenForReading(tree.Path("list"), &error);
  ASSERT_TRUE(file.is_open());
  int reads = 0;
  platform::Faults().fail_read = [&reads](platform::ErrorCode* read_error) {
    *read_error = EIO;
    // The return value decides whether a read fails, so the code stored on the first call has no
    // effect.
    return ++reads == 2;  // the list's second chunk
  };
  // Under a root that does not exist no listed file is opened, so every read is the list's.
  const checksum::ListCheck result = checksum::CheckList(file, tree.Path("none"), nullptr);
  EXPECT_EQ(result.read_error.code(), EIO);
  EXPECT_EQ(result.read_error.path(), tree.Path("list")) << "the error names the list";
  // 65536 / 16 = 4096, so the first chunk ends exactly on a line end and leaves no partial line.
  // An entry of another length would change this number.
  EXPECT_EQ(result.unreadable, 4096u) << "the whole lines of the first 64 KiB were checked";
  EXPECT_FALSE(result.ok());
}

TEST(ListPaths, ClimbingOutAndJoining) {
  struct Case {
    const char* name;
    bool climbs;
  };
  // Only a whole component of two dots climbs, with either kind of slash around it. The name is
  // not resolved first: a/../b counts as climbing although it would end up inside the root.
  const Case cases[] = {
      {"..", true},   {"../x", true}, {"a/../b", true},   {"a\\..\\b", true},     {"/a/..", true},
      {"..a", false}, {"a..", false}, {"a/..b/c", false}, {"/Tavrin.exe", false}, {"...", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(checksum::ClimbsOut(c.name), c.climbs) << c.name;
    // A catalogue key (UTF-16) is judged as the same name in a list.
    const std::string_view name(c.name);
    // Building the key from the chars widens each one to a single UTF-16 unit, which is right for
    // ASCII names such as these.
    EXPECT_EQ(checksum::ClimbsOut(std::u16string(name.begin(), name.end())), c.climbs) << c.name;
  }

  // A leading slash neither makes the name absolute nor doubles the separator, and an empty root
  // puts no separator in front.
  EXPECT_EQ(checksum::ListedPath(TAVRIN_NATIVE("r"), "/a"), TAVRIN_NATIVE("r/a"));
  EXPECT_EQ(checksum::ListedPath(TAVRIN_NATIVE("r"), "a"), TAVRIN_NATIVE("r/a"));
  EXPECT_EQ(checksum::ListedPath({}, "a/b"), TAVRIN_NATIVE("a/b"));
}

}  // namespace
