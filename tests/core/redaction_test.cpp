// The redaction's rules as a table of lines in and out (Windows and POSIX paths alike: the rules
// read text, whatever system runs them), the names learned from profile paths, the counts, and
// the line splitter's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/redaction.h"

namespace {

using bundle::RedactionKind;

struct RedactionCase {
  const char* what;
  bundle::Identity identity;
  std::string learned_from;  // text the names of profile paths are learned from first
  std::string in;
  std::string out;
};

const bundle::Identity kJane{"jane", "C:\\Users\\jane", "DESKTOP-7QK2M"};
const bundle::Identity kNobody{"", "", ""};

const std::vector<RedactionCase>& Cases() {
  static const std::vector<RedactionCase> cases = {
      {"the system's profile, either slash, case aside", kJane, "",
       "C:\\Users\\jane\\AppData and c:/users/JANE/x", "<home>\\AppData and <home>/x"},
      {"JSON's doubled backslashes", kNobody, "", R"("C:\\Users\\Bob\\AppData")",
       R"("<home>\\AppData")"},
      {"any profile path, its name with a space", kNobody, "",
       "C:\\Users\\Zhang San\\AppData\\LocalLow", "<home>\\AppData\\LocalLow"},
      {"Chinese letters in the name", kNobody, "", "D:\\Users\\张三\\Documents\\存档",
       "<home>\\Documents\\存档"},
      {"an 8.3 short name", kNobody, "", "C:\\Users\\ABCDEF~1\\AppData\\Local\\Temp",
       "<home>\\AppData\\Local\\Temp"},
      {"an 8.3 short name of a long one", kNobody, "", "C:\\Users\\ZHANGS~1\\AppData\\LocalLow",
       "<home>\\AppData\\LocalLow"},
      {"Chinese letters and spaces in the name", kNobody, "",
       "C:\\Users\\张 三 丰\\AppData\\LocalLow\\x.log", "<home>\\AppData\\LocalLow\\x.log"},
      {"the system's user with Chinese letters and a space",
       {"张 三", "C:\\Users\\张 三", ""},
       "",
       "C:\\Users\\张 三\\Documents and 张 三 said",
       "<home>\\Documents and <user> said"},
      {"the old profile root", kNobody, "", "C:\\Documents and Settings\\bob\\x", "<home>\\x"},
      {"POSIX homes and macOS's", kNobody, "", "/home/alice/.config and /Users/alice",
       "<home>/.config and <home>"},
      {"a profile path ending a sentence", kNobody, "", "saved in C:\\Users\\bob.",
       "saved in <home>."},
      {"shared profiles are no one's", kNobody, "", "C:\\Users\\Public\\Desktop",
       "C:\\Users\\Public\\Desktop"},
      {"a URL's /home is no profile", kNobody, "", "http://example.org/home/index",
       "http://example.org/home/index"},
      {"a name learned from a path, everywhere", kNobody, "C:\\Users\\Zhang San\\x",
       "Hello Zhang San, zhang san!", "Hello <user>, <user>!"},
      {"a learned Chinese name inside Chinese text", kNobody, "/home/张三/", "用户张三的存档",
       "用户<user>的存档"},
      {"a learned short name", kNobody, "C:\\Users\\ABCDEF~1\\", "user ABCDEF~1 here",
       "user <user> here"},
      {"a learned short name of a Chinese name", kNobody, "C:\\Users\\ZHANGS~1\\",
       "ZHANGS~1 and zhangs~1", "<user> and <user>"},
      {"a learned Chinese name with spaces", kNobody, "C:\\Users\\张 三 丰\\x",
       "用户张 三 丰的存档", "用户<user>的存档"},
      {"the system's user as a whole word only", kJane, "", "jane janet jane_x jane.log jane.",
       "<user> janet jane_x jane.log <user>."},
      {"a user named Player keeps Player.log",
       {"Player", "C:\\Users\\Player", ""},
       "",
       "C:\\Users\\Player\\AppData\\LocalLow\\Co\\Tavrin\\Player.log: Player connection",
       "<home>\\AppData\\LocalLow\\Co\\Tavrin\\Player.log: Player connection"},
      {"a user named data keeps Tavrin_Data",
       {"data", "/home/data", ""},
       "",
       "/home/data/game/Tavrin_Data/data.unity3d and data files",
       "<home>/game/Tavrin_Data/data.unity3d and data files"},
      {"the machine's name", kJane, "", "Host: DESKTOP-7QK2M (desktop-7qk2m)",
       "Host: <machine> (<machine>)"},
      {"IPv4 addresses", kNobody, "", "from 192.168.1.20:27015 to 10.0.0.255.",
       "from <ip>:27015 to <ip>."},
      {"not IPv4: a part above 255, five parts, versions", kNobody, "",
       "256.1.1.1 1.2.3.4.5 1.0.3 2019.4.40f1 v1.2.3.4 1.2.3.4f1",
       "256.1.1.1 1.2.3.4.5 1.0.3 2019.4.40f1 v1.2.3.4 1.2.3.4f1"},
      {"a four-part build number reads as an address", kNobody, "", "build 5.6.7.8", "build <ip>"},
      {"IPv6 addresses", kNobody, "", "[2001:db8::8a2e:370:7334]:80, fe80::1 and ::ffff:10.0.0.1",
       "[<ip>]:80, <ip> and <ip>"},
      {"all eight groups", kNobody, "", "2001:0db8:85a3:0000:0000:8a2e:0370:7334", "<ip>"},
      {"not IPv6: times, C++ names, MAC addresses", kNobody, "",
       "12:34:56 std::string Bad::Add 00:1a:2b:3c:4d:5e",
       "12:34:56 std::string Bad::Add 00:1a:2b:3c:4d:5e"},
      {"e-mail addresses", kNobody, "", "mail jane.doe+tavrin@mail.example.com, or a@b.cn.",
       "mail <email>, or <email>."},
      {"not e-mail: no domain, a numeric end", kNobody, "", "a@b x@localhost y@1.2",
       "a@b x@localhost y@1.2"},
      {"invalid UTF-8 passes through", kJane, "", "\xff\xfejane\x80 C:\\Users\\jane\xc3",
       "\xff\xfe<user>\x80 <home>\xc3"},
  };
  return cases;
}

TEST(Redaction, TableOfLines) {
  for (const RedactionCase& test : Cases()) {
    bundle::Redactor redactor(test.identity);
    redactor.LearnFrom(test.learned_from);
    EXPECT_EQ(redactor.Redact(test.in), test.out) << test.what;
    // What is left holds nothing more to replace: no placeholder is taken for a name.
    EXPECT_EQ(redactor.Redact(test.out), test.out) << test.what;
  }
}

TEST(Redaction, CountsEachKind) {
  bundle::Redactor redactor(kJane);
  redactor.Redact(
      "C:\\Users\\jane\\x jane DESKTOP-7QK2M 10.0.0.1 ::1 a@example.com C:\\Users\\bob\\y");
  const bundle::RedactionCounts& counts = redactor.counts();
  EXPECT_EQ(counts[RedactionKind::kHome], 2u);
  EXPECT_EQ(counts[RedactionKind::kUser], 1u);
  EXPECT_EQ(counts[RedactionKind::kMachine], 1u);
  EXPECT_EQ(counts[RedactionKind::kIp], 2u);
  EXPECT_EQ(counts[RedactionKind::kEmail], 1u);
}

TEST(Redaction, NamesLearnedOnceAndBounded) {
  bundle::Redactor redactor(kNobody);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "C:\\Users\\person" + std::to_string(i) + "\\x ";
  redactor.LearnFrom(text + "C:\\Users\\PERSON0\\x");
  EXPECT_EQ(redactor.user_names().size(), bundle::kMostLearnedNames);
  redactor.LearnFrom("C:\\Users\\" + std::string(bundle::kMostNameBytes + 1, 'n') + "\\x");
  EXPECT_EQ(redactor.user_names().size(), bundle::kMostLearnedNames);
}

std::vector<std::string> Split(const std::string& input, std::size_t chunk) {
  std::vector<std::string> lines;
  bundle::LineSplitter splitter([&](std::string_view line) {
    lines.emplace_back(line);
    return platform::Error();
  });
  for (std::size_t at = 0; at < input.size(); at += chunk) {
    EXPECT_TRUE(splitter.Write(std::string_view(input).substr(at, chunk)).ok());
  }
  EXPECT_TRUE(splitter.Finish().ok());
  return lines;
}

TEST(LineSplitter, LinesWhateverThePieces) {
  const std::string input = "one\ntwo\r\n\nlast";
  for (std::size_t chunk : {1u, 2u, 5u, 100u}) {
    EXPECT_EQ(Split(input, chunk), (std::vector<std::string>{"one\n", "two\r\n", "\n", "last"}))
        << chunk;
  }
}

TEST(LineSplitter, LongLinesCutAfterASpaceOrOnACharacter) {
  const std::string words = std::string(bundle::kMostLineBytes - 10, 'a') + " tail" +
                            std::string(bundle::kMostLineBytes, 'b') + "\n";
  const std::vector<std::string> pieces = Split(words, 4096);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], std::string(bundle::kMostLineBytes - 10, 'a') + " ");
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), bundle::kMostLineBytes);
    joined += piece;
  }
  EXPECT_EQ(joined, words);

  // No space: cut where a character begins, never inside the three bytes of "张".
  std::string chinese;
  while (chinese.size() < bundle::kMostLineBytes + 10) chinese += "张";
  for (const std::string& piece : Split(chinese, 1000)) {
    EXPECT_EQ(piece.size() % 3, 0u);
  }
}

}  // namespace
