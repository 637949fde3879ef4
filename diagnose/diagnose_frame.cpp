// The crash-log diagnosis command: the directory dialog, then one advice box per hit in the log.
#include "app/my_frame.h"
#include "app/wx_path.h"
#include "diagnose/log_scanner.h"
#include "resources/diagnose_texts.h"
#include "resources/texts.h"

void MyFrame::OnDiagnoseLog(wxCommandEvent& WXUNUSED(event)) {
  wxString game_directory;
  // This run's directory only: it is not kept as the game directory.
  if (!ChooseGameDirectory(false, &game_directory)) return;
  const platform::NativePath log_path = diagnose::LogPath(ToNative(game_directory));
  // Each box is modal, so the scan waits for the user before it reads on.
  const diagnose::ScanResult result = diagnose::ScanLog(log_path, [this](const diagnose::Hit& hit) {
    ShowTip(texts::FindingText(hit.rule->finding));
  });
  if (!result.opened) {
    ShowTip(texts::kWrongDirectory);
    return;
  }
  if (!result.found) ShowTip(texts::kAdviceFallback);
}
