// Paths shown to people on POSIX: "/" is the one separator, so they read as formed.
#include <gtest/gtest.h>

#include "platform/path_text.h"

namespace {

TEST(PosixUserPath, ShownAsFormedWithInvalidBytesReplaced) {
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/games/tavrin/notgame/Tavrin_Data/output_log.txt",
       "/games/tavrin/notgame/Tavrin_Data/output_log.txt"},
      {"dir\\with\\backslashes/a.txt", "dir\\with\\backslashes/a.txt"},  // a name's own "\"
      {"bad\xFF/x", "bad\xEF\xBF\xBD/x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ToUserPath(c.path), c.shown);
  }
}

}  // namespace
