// Log text decoding: byte-order marks, UTF-16 of either order, pieces of any size, broken input.
#include "diagnose/log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using diagnose::LogEncoding;
using diagnose::LogTextDecoder;

struct Decoded {
  std::string text;
  LogEncoding encoding;
};

Decoded DecodeInPieces(const std::string& bytes, std::size_t piece) {
  LogTextDecoder decoder;
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Decode(std::string_view(bytes).substr(at, piece), &text);
  }
  decoder.Finish(&text);
  return {text, decoder.encoding()};
}

struct Case {
  const char* name;
  std::string bytes;
  std::string text;  // UTF-8
  LogEncoding encoding;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"empty", "", "", LogEncoding::kBytes},
      {"ASCII", "Crash!!!\r\n", "Crash!!!\r\n", LogEncoding::kBytes},
      {"ANSI bytes pass unchanged", "\xD5\xE2\xFF Intel", "\xD5\xE2\xFF Intel",
       LogEncoding::kBytes},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "\xE6\xB8\xB2 x",
       "\xE6\xB8\xB2 x", LogEncoding::kUtf8Bom},
      {"only a UTF-8 mark", "\xEF\xBB\xBF", "", LogEncoding::kUtf8Bom},
      {"a cut UTF-8 mark is text", "\xEF\xBB", "\xEF\xBB", LogEncoding::kBytes},
      {"one byte", "x", "x", LogEncoding::kBytes},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "A\0\n\0",
                   6),
       "A\n", LogEncoding::kUtf16Le},
      {"UTF-16BE", std::string("\xFE\xFF\0A\0\n", 6), "A\n", LogEncoding::kUtf16Be},
      {"UTF-16LE Chinese", std::string("\xFF\xFE\x32\x6E", 4), "\xE6\xB8\xB2",
       LogEncoding::kUtf16Le},
      {"UTF-16LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80",
       LogEncoding::kUtf16Le},
      {"unpaired high surrogate, then text",
       std::string("\xFF\xFE\x3D\xD8"
                   "A\0",
                   6),
       "\xEF\xBF\xBD"
       "A",
       LogEncoding::kUtf16Le},
      {"lone low surrogate", std::string("\xFE\xFF\xDE\x00", 4), "\xEF\xBF\xBD",
       LogEncoding::kUtf16Be},
      {"high surrogate at the end", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD",
       LogEncoding::kUtf16Le},
      {"odd byte count",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       "A\xEF\xBF\xBD", LogEncoding::kUtf16Le},
      {"NUL code unit stays a NUL", std::string("\xFF\xFE\0\0", 4), std::string(1, '\0'),
       LogEncoding::kUtf16Le},
  };
  return cases;
}

TEST(LogTextDecoder, DecodesEachSmallInput) {
  for (const Case& c : Cases()) {
    const Decoded whole = DecodeInPieces(c.bytes, c.bytes.size() + 1);
    EXPECT_EQ(whole.text, c.text) << c.name;
    EXPECT_EQ(whole.encoding, c.encoding) << c.name;
  }
}

// However the bytes arrive (a mark or a code unit split between reads), the text is the same.
TEST(LogTextDecoder, PiecesOfAnySizeGiveTheSameText) {
  for (const Case& c : Cases()) {
    for (std::size_t piece : {1, 2, 3, 5}) {
      EXPECT_EQ(DecodeInPieces(c.bytes, piece).text, c.text) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(LogTextDecoder, OnlyKnownPassThroughEncodingsLetBytesBypassTheDecoder) {
  LogTextDecoder decoder;
  std::string text;
  EXPECT_FALSE(decoder.PassesThrough()) << "undecided";
  decoder.Decode("\xFF", &text);
  EXPECT_FALSE(decoder.PassesThrough()) << "half a UTF-16 mark";
  decoder.Decode("\xFE", &text);
  EXPECT_FALSE(decoder.PassesThrough()) << "UTF-16";
  LogTextDecoder plain;
  plain.Decode("ab", &text);
  EXPECT_TRUE(plain.PassesThrough());
}

}  // namespace
