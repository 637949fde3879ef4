// The toolkit's own texts follow the desktop's locale, as the start-up sets it: Chinese under
// zh_CN.UTF-8 (wxWidgets' catalogue and GTK's), English wherever the C library shows its messages
// untranslated, while the window's own texts, its numbers and the file names it reads stay
// exactly as they are.
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop_language.h"
#include "app/my_app.h"
#include "gui/gui_support.h"
#include "support/design_texts.h"
#include "support/temp_tree.h"

namespace {

constexpr const char* kChinese = "zh_CN.UTF-8";

std::string U8(const wxString& text) { return std::string(text.utf8_str()); }

// What a desktop sets; nullptr leaves the variable unset.
struct Desktop {
  const char* name;
  const char* lc_all;
  const char* lang;
  const char* language;
};

// Runs the start-up's locale set-up in the environment of desktop, and afterwards puts back the
// environment, the C library's locale, wx's locale and its translations, so that the other GUI
// tests run as before.
class DesktopUnderTest {
 public:
  explicit DesktopUnderTest(const Desktop& desktop) : m_c_locale(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : kVariables) {
      wxString value;
      m_saved.push_back({name, wxGetEnv(name, &value), value});
      wxUnsetEnv(name);
    }
    if (desktop.lc_all != nullptr) wxSetEnv("LC_ALL", desktop.lc_all);
    if (desktop.lang != nullptr) wxSetEnv("LANG", desktop.lang);
    if (desktop.language != nullptr) wxSetEnv("LANGUAGE", desktop.language);
    UseDesktopLanguage();
  }
  ~DesktopUnderTest() {
    for (const Saved& saved : m_saved) {
      if (saved.set) {
        wxSetEnv(saved.name, saved.value);
      } else {
        wxUnsetEnv(saved.name);
      }
    }
    wxTranslations::Set(nullptr);
    wxUILocale::UseLocaleName("C");
    std::setlocale(LC_ALL, m_c_locale.c_str());
  }
  DesktopUnderTest(const DesktopUnderTest&) = delete;
  DesktopUnderTest& operator=(const DesktopUnderTest&) = delete;

 private:
  static constexpr const char* kVariables[] = {"LC_ALL",     "LC_MESSAGES", "LC_CTYPE",
                                               "LC_NUMERIC", "LANG",        "LANGUAGE"};
  struct Saved {
    const char* name;
    bool set;
    wxString value;
  };
  std::string m_c_locale;
  std::vector<Saved> m_saved;
};

// A text of GTK's as GTK looks it up (g_dpgettext2): context and id, the id when untranslated.
std::string GtkText(const char* context, const char* id) {
  const std::string key = context == nullptr ? id : std::string(context) + '\004' + id;
  const std::string text = dgettext("gtk30", key.c_str());
  return text == key ? id : text;
}

// The toolkit's words that the folder chooser and the message boxes show, from wx's catalogue
// (stock labels) and GTK's (stock buttons, the chooser's own places).
std::vector<std::string> ToolkitTexts() {
  return {U8(wxGetStockLabel(wxID_OK)),       U8(wxGetStockLabel(wxID_CANCEL)),
          U8(wxGetStockLabel(wxID_OPEN)),     GtkText("Stock label", "_OK"),
          GtkText("Stock label", "_Cancel"),  GtkText("Stock label", "_Open"),
          GtkText(nullptr, "Other Locations")};
}
const std::vector<std::string> kEnglishToolkit = {"&OK",     "&Cancel", "&Open...",       "_OK",
                                                  "_Cancel", "_Open",   "Other Locations"};

// True when text holds a CJK ideograph.
bool HasHan(const std::string& text) {
  const wxString wide = wxString::FromUTF8(text);
  for (wxUniChar c : wide) {
    if (c.GetValue() >= 0x4E00 && c.GetValue() <= 0x9FFF) return true;
  }
  return false;
}

// The window built as the program builds it: title, notice and caption, its controls' labels.
std::vector<std::string> WindowTexts() {
  TempTree start;
  std::vector<SeenBox> notice;
  MyFrame* frame = nullptr;
  wxTEST_DIALOG(frame = new MyFrame(MainWindowTitle()), RecordBox(&notice));
  std::vector<std::string> texts = {U8(frame->GetTitle())};
  for (const SeenBox& box : notice) {
    texts.push_back(U8(box.message));
    texts.push_back(U8(box.caption));
  }
  for (wxWindow* child : frame->GetChildren()) {
    if (child != frame->GetStatusBar()) texts.push_back(U8(child->GetLabel()));
  }
  delete frame;
  return texts;
}
const std::vector<std::string> kWindowTexts = {design::kWindowTitle,      design::kStartupNotice,
                                               design::kCaption,          design::kHint,
                                               design::kVerifyButton,     design::kExportButton,
                                               design::kComputeCrcButton, design::kVersionLabel};

// The checksum of a file whose folder and name are Chinese, as the window reports it: the path
// read back from the chooser, and the CRC in hex digits.
void ExpectChineseNamedFileChecksummed() {
  TempTree start;
  TempTree files;
  const std::string path = files.Write("游戏目录/校验文件.bin", "123456789");
  FrameUnderTest frame(start.root());
  SeenFileDialog dialog;
  std::vector<SeenBox> boxes;
  wxTEST_DIALOG(frame.Click(ID_COMPUTE_CRC), AnswerFileDialog(wxString::FromUTF8(path), &dialog),
                MaybeBox(&boxes), MaybeBox(&boxes));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].message), path + "\nCRC32: CBF43926");
}

// What every desktop keeps: the window's texts byte for byte, printf's numbers, file names.
void ExpectWindowUnchanged() {
  EXPECT_EQ(WindowTexts(), kWindowTexts);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  ExpectChineseNamedFileChecksummed();
}

// Why the Chinese desktop cannot be tried here, or empty when it can.
std::string ChineseMissing() {
  const locale_t chinese = newlocale(LC_ALL_MASK, kChinese, nullptr);
  if (chinese == nullptr) return "the zh_CN.UTF-8 locale is not installed (locale-gen)";
  freelocale(chinese);
  const wxString wx_catalogue = wxString::Format("wxstd-%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION);
  const wxArrayString wx_languages = wxTranslations().GetAvailableTranslations(wx_catalogue);
  if (wx_languages.Index("zh_CN") == wxNOT_FOUND) {
    return "wxWidgets' Chinese catalogue is not installed (package wx3.2-i18n)";
  }
  const char* gtk_directory = bindtextdomain("gtk30", nullptr);
  std::error_code error;
  if (gtk_directory == nullptr ||
      !std::filesystem::exists(std::string(gtk_directory) + "/zh_CN/LC_MESSAGES/gtk30.mo", error)) {
    return "GTK's Chinese catalogue is not installed (package libgtk-3-common)";
  }
  return "";
}

TEST(DesktopLanguageGtk, AChineseDesktopGetsAChineseToolkitAndTheSameWindow) {
  const std::string missing = ChineseMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const Desktop desktops[] = {
      {"LANG", nullptr, kChinese, nullptr},
      {"LC_ALL over an English LANG", kChinese, "en_US.UTF-8", nullptr},
  };
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.name);
    DesktopUnderTest under(desktop);
    for (const std::string& text : ToolkitTexts()) {
      EXPECT_TRUE(HasHan(text)) << text;
    }
    ExpectWindowUnchanged();
  }
}

TEST(DesktopLanguageGtk, OtherDesktopsKeepTheEnglishToolkitAndTheSameWindow) {
  const Desktop desktops[] = {
      {"C", nullptr, "C", nullptr},
      {"no locale set", nullptr, nullptr, nullptr},
      {"en_US.UTF-8", nullptr, "en_US.UTF-8", nullptr},
      // wx has a catalogue for its language, the C library no such locale.
      {"a Chinese locale not installed", nullptr, "zh_CN.UTF-8@uninstalled", nullptr},
      // What scripts do to get English: wx must not read the Chinese LANG or LANGUAGE beneath.
      {"LC_ALL=C over a Chinese LANG", "C", kChinese, nullptr},
      {"LC_ALL=C.UTF-8 over a Chinese LANG", "C.UTF-8", kChinese, nullptr},
      {"C with a Chinese LANGUAGE", nullptr, "C", "zh_CN"},
  };
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.name);
    DesktopUnderTest under(desktop);
    EXPECT_EQ(ToolkitTexts(), kEnglishToolkit);
    ExpectWindowUnchanged();
  }
}

}  // namespace
