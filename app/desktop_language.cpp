// The user's locale for the toolkit, the "C" numbers for everything else.
#include "app/desktop_language.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>
#include <string>

namespace {

// True when the C library shows its messages untranslated: gettext (and so GTK) then ignores
// LANGUAGE, while wx would still read LANG or LANGUAGE beneath LC_ALL=C and translate its half of
// a dialog alone.
bool MessagesUntranslated() {
#ifdef LC_MESSAGES
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name == nullptr) return true;
  const std::string locale = name;
  const std::string language = locale.substr(0, locale.find_first_of(".@"));
  return language == "C" || language == "POSIX";
#else
  return false;  // no such category: the system, not the C library, words the dialogs
#endif
}

}  // namespace

bool UseDesktopLanguage() {
  // Without the C library's locale GTK stays English: wx's catalogue alone would give a dialog in
  // two languages.
  if (!wxUILocale::UseDefault()) return false;
  // Sizes and other numbers are formatted with printf ("%.1f"): a decimal comma must not reach
  // them.
  std::setlocale(LC_NUMERIC, "C");
  if (MessagesUntranslated()) return true;
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);  // owned by wx from here
  translations->AddStdCatalog();
  return true;
}
