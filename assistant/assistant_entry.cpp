// The assistant's process entry: asserts off and debug messages dropped before the library starts.
#include <wx/wx.h>

#include "app/library_start.h"
#include "assistant/assistant_app.h"

wxIMPLEMENT_APP_NO_MAIN(assistant::AssistantApp);

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  PrepareLibrary();
  return wxEntry(instance, previous, nullptr, show);
}
#else
int main(int argc, char** argv) {
  PrepareLibrary();
  return wxEntry(argc, argv);
}
#endif
