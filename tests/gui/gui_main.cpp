// Runs the GUI tests inside an initialised wx application (no event loop needed).
#include <gtest/gtest.h>
#include <wx/wx.h>

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new TestApp);
  wxEntryStart(argc, argv);
  wxTheApp->CallOnInit();
  const int status = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}
