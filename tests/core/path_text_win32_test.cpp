// Paths shown to people on Windows: one separator kind, whatever the path was formed from.
#include <gtest/gtest.h>

#include <string>

#include "platform/path_text.h"

namespace {

TEST(Win32UserPath, EverySlashBecomesABackslashAndTheRestStays) {
  struct Case {
    const wchar_t* path;
    const char* shown;  // UTF-8
  };
  const Case cases[] = {
      {L"Z:\\games\\tavrin\\notgame/Tavrin_Data/output_log.txt",
       "Z:\\games\\tavrin\\notgame\\Tavrin_Data\\output_log.txt"},
      {L"/Games/Tavrin", "\\Games\\Tavrin"},  // the current drive's root
      {L"\\\\server\\share/\u4E2D\u6587/a.txt",
       "\\\\server\\share\\\xE4\xB8\xAD\xE6\x96\x87\\a.txt"},
      {L"game\\a.txt", "game\\a.txt"},
      {L"bad\xD800/x", "bad\xEF\xBF\xBD\\x"},  // an unpaired surrogate shows as U+FFFD
      {L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ToUserPath(c.path), c.shown);
  }
}

// A failure may name a server's file by its address: its slashes are the address's own.
TEST(Win32UserPath, AnAddressKeepsItsSlashesAndADriveIsNoScheme) {
  EXPECT_EQ(platform::ToUserPath(L"https://127.0.0.1:8443/mirror/Tavrin_Data/level0"),
            "https://127.0.0.1:8443/mirror/Tavrin_Data/level0");
  EXPECT_EQ(platform::ToUserPath(L"C://game/a.txt"), "C:\\\\game\\a.txt");
  EXPECT_EQ(platform::ToUserPath(L"game/a://b"), "game\\a:\\\\b");
}

// What is written and read back keeps the path as it was formed.
TEST(Win32UserPath, TheDisplayFormKeepsTheSlashes) {
  EXPECT_EQ(platform::ToDisplay(platform::NativePath(L"C:\\game/Tavrin_Data/level0")),
            "C:\\game/Tavrin_Data/level0");
}

}  // namespace
