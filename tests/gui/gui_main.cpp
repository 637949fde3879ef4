// Runs the GUI tests inside an initialised wx application (no event loop needed).
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

// The status CTest's SKIP_RETURN_CODE names (the automake convention).
constexpr int kSkipped = 77;

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(TestApp);

// A wx assertion (an unexpected or missing dialog among them) fails the running test instead of
// opening a dialog that nobody will close.
void FailTestOnAssert(const wxString& file, int line, const wxString& function,
                      const wxString& condition, const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << function.utf8_str().data() << ": " << condition.utf8_str().data() << " "
      << message.utf8_str().data();
}

// The per-user settings the assistant remembers go to a folder of this run, not to the
// developer's own: a test that sets no folder of its own must not leave its game folder there.
// (On Windows the folder is the system's known folder, in Wine's prefix.)
// Returns the folder, removed when the tests end; empty where none is made.
std::string KeepUserSettingsInATemporaryFolder() {
#ifndef _WIN32
  std::string folder = "/tmp/tavrin-gui-config-XXXXXX";
  if (mkdtemp(folder.data()) != nullptr && setenv("XDG_CONFIG_HOME", folder.c_str(), 1) == 0) {
    return folder;
  }
#endif
  return {};
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxSetAssertHandler(FailTestOnAssert);
  wxApp::SetInstance(new TestApp);
  // Without a display the toolkit cannot start; CTest counts this status as a skipped test.
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "gui_tests: no display, GUI tests skipped\n");
    return kSkipped;
  }
  const std::string settings_folder = KeepUserSettingsInATemporaryFolder();
  wxTheApp->CallOnInit();
  const int status = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  if (!settings_folder.empty()) std::filesystem::remove_all(settings_folder);
  return status;
}
