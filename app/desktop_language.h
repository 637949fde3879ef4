// The toolkit's own texts in the desktop's language.
#pragma once

// Sets the process up for the user's locale, so that the toolkit's own texts (the file and folder
// choosers, the buttons of message boxes) come from wxWidgets' catalogue "wxstd" and the
// toolkit's own, in the user's language where they are installed, as Windows shows its dialogs in
// the system's language. The window's texts are not translated, and numbers keep the "C" form
// (LC_NUMERIC) that the core and the text table write. Where the C library shows its messages
// untranslated (LC_ALL=C over a Chinese LANG, say) wx's catalogue is not loaded either, so a
// dialog never speaks two languages. Returns false and changes nothing where the user's locale
// is not installed (or, on Windows, cannot be used).
bool UseDesktopLanguage();
