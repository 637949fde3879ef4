// The XDG user directories' file read as xdg-user-dirs reads it: which line names the folder,
// $HOME put in, absolute paths, escapes, a folder switched off, and what is no folder at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/user_folders.h"

namespace {

TEST(XdgUserDirectory, EachLineFormAsXdgUserDirsReadsIt) {
  struct Case {
    const char* name;
    std::string text;
    std::string home;
    std::string expected;
  };
  const Case cases[] = {
      {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/li", "/home/li/Desktop"},
      {"translated, with others around it",
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/桌面\"\r\nXDG_MUSIC_DIR=\"$HOME/音乐\"\n",
       "/home/li", "/home/li/桌面"},
      {"absolute", "XDG_DESKTOP_DIR=\"/data/desk/\"\n", "/home/li", "/data/desk"},
      {"escaped quote and space", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", "/home/li",
       "/home/li/My \"Desk\""},
      {"the last line counts", "XDG_DESKTOP_DIR=\"$HOME/Old\"\n  XDG_DESKTOP_DIR=\"$HOME/New\"\n",
       "/home/li", "/home/li/New"},
      {"switched off: home itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/li", ""},
      {"relative: no folder", "XDG_DESKTOP_DIR=\"Desktop\"\n", "/home/li", ""},
      {"no closing quote", "XDG_DESKTOP_DIR=\"$HOME/Desktop\n", "/home/li", ""},
      {"a longer name is another", "XDG_DESKTOP_DIRS=\"$HOME/x\"\n", "/home/li", ""},
      {"home not absolute: $HOME not put in", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "li", ""},
      {"no file", "", "/home/li", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::XdgUserDirectory(c.text, "DESKTOP", c.home), c.expected) << c.name;
  }
}

}  // namespace
