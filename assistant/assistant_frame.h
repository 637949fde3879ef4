// The assistant's one window: the game folder, 检查 and 取消, the repairs (from the publisher's
// server, from a pack chosen or dropped on the window, or a folder) and their backup folder,
// 崩溃分析, 系统检查, 导出诊断包, the progress, and the result as selectable text. It only shows:
// the core decides, resources/assistant_texts words.
#pragma once

#include <wx/wx.h>

#include <functional>

#include <vector>

#include "assistant/analysis_worker.h"
#include "assistant/bundle_worker.h"
#include "assistant/check_worker.h"
#include "assistant/repair_worker.h"
#include "assistant/system_check_worker.h"
#include "platform/platform.h"

namespace assistant {

enum {
  ID_ASSISTANT_BROWSE = wxID_HIGHEST + 100,
  ID_ASSISTANT_CHECK,
  ID_ASSISTANT_CANCEL,
  ID_ASSISTANT_REPAIR_FROM_PACK,
  ID_ASSISTANT_REPAIR_FROM_FOLDER,
  ID_ASSISTANT_ANALYSE,
  ID_ASSISTANT_OPEN_BACKUP,
  ID_ASSISTANT_SYSTEM_CHECK,
  ID_ASSISTANT_EXPORT_BUNDLE,
  ID_ASSISTANT_REPAIR_FROM_SERVER,
};

// Where the window starts: the game folder offered, and the folder the catalogues are searched
// from (the program's start folder).
struct AssistantStart {
  platform::NativePath game;
  platform::NativePath catalogue_start;
};

class AssistantFrame : public wxFrame {
 public:
  explicit AssistantFrame(const AssistantStart& start);

  wxString GameFolder() const { return m_folder->GetValue(); }
  void SetGameFolder(const wxString& folder) { m_folder->ChangeValue(folder); }
  wxString ResultText() const { return m_result->GetValue(); }
  wxString ProgressText() const { return m_progress_text->GetLabel(); }
  int ProgressPercent() const { return m_gauge->GetValue(); }
  // A check, a repair plan, a repair, an analysis, a system check or an export is running on a
  // worker.
  bool IsBusy() const { return m_busy; }
  CheckWorker& Worker() { return m_worker; }
  RepairWorker& Repairs() { return m_repair_worker; }
  BundleWorker& Bundles() { return m_bundle_worker; }
  // Files dropped on the window: one .zip starts the repair from it, as if chosen with 用修复包
  // 修复; anything else is refused in the progress line. Ignored while busy. Whether it started.
  bool DropFiles(const wxArrayString& files);
  // The last repair's backup folder, empty when it made none (or none ran yet).
  const wxString& BackupFolder() const { return m_backup_folder; }

  // Seam for tests: opens a folder in the system's file manager, false when it could not; by
  // default wxLaunchDefaultApplication, which hands a folder to the file manager on GTK and
  // Windows.
  std::function<bool(const wxString&)> open_folder;
  // Seam for tests: shows a file in its folder, selected, false when the system could not (then
  // open_folder opens the folder); by default platform::ShowFileInFolder.
  std::function<bool(const wxString&)> show_file;
  // Seam for tests: the folders 导出诊断包 offers, in order (the first that is there takes the
  // bundle); by default the Desktop, the Downloads folder and the home folder.
  std::function<std::vector<wxString>()> bundle_folders;

 private:
  void BuildControls();
  void BindSupport();
  wxSizer* FolderRow(wxWindow* parent);
  wxSizer* ButtonRows(wxWindow* parent);
  void OnBrowse(wxCommandEvent& event);
  void OnCheck(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnProgress(wxThreadEvent& event);
  void OnDone(wxThreadEvent& event);
  void ShowBusy(bool busy, bool cancellable);
  void ShowGauge(const texts::AssistantProgress& progress);
  // A close while a repair runs waits for its end; a check is cancelled.
  void OnClose(wxCloseEvent& event);
  void ShowLines(const std::vector<std::wstring>& lines);
  // Repairing (assistant_repair.cpp): the source chosen, its plan, the question, the repair.
  void OnRepairFromPack(wxCommandEvent& event);
  void OnRepairFromFolder(wxCommandEvent& event);
  void OnRepairFromServer(wxCommandEvent& event);
  void StartRepair(const wxString& source, bool dry_run);
  void StartServerRepair(bool dry_run, std::uint64_t planned_bytes);
  // The game folder named, the bar pulsing, the window busy; false (and said) when none is named.
  bool ShowRepairStarting(bool dry_run, const wchar_t* what);
  void AskAndRepair(const RepairOutcomeEvent& plan, std::vector<std::wstring> lines);
  void OnRepairProgress(wxThreadEvent& event);
  void OnRepairDone(wxThreadEvent& event);
  void OnOpenBackup(wxCommandEvent& event);
  bool ConfirmRepair(const RepairOutcomeEvent& plan);
  // The crash analysis (assistant_analysis.cpp): the game's log read on the worker, then shown.
  void OnAnalyse(wxCommandEvent& event);
  void OnAnalysisDone(wxThreadEvent& event);
  // The system check and the support bundle (assistant_support.cpp).
  bool GameFolderIsThere(const wxString& folder);
  void OnSystemCheck(wxCommandEvent& event);
  void OnSystemCheckDone(wxThreadEvent& event);
  void OnExportBundle(wxCommandEvent& event);
  void OnBundleProgress(wxThreadEvent& event);
  void OnBundleDone(wxThreadEvent& event);

  platform::NativePath m_catalogue_start;
  wxTextCtrl* m_folder = nullptr;
  wxButton* m_browse = nullptr;
  wxButton* m_check = nullptr;
  wxButton* m_cancel = nullptr;
  wxButton* m_repair_from_server = nullptr;
  wxButton* m_repair_from_pack = nullptr;
  wxButton* m_repair_from_folder = nullptr;
  wxButton* m_analyse = nullptr;
  wxButton* m_open_backup = nullptr;
  wxButton* m_system_check = nullptr;
  wxButton* m_export_bundle = nullptr;
  wxGauge* m_gauge = nullptr;
  wxStaticText* m_progress_text = nullptr;
  wxTextCtrl* m_result = nullptr;
  bool m_busy = false;
  bool m_repairing = false;           // the repair worker runs (the plan or the repair)
  bool m_downloading = false;         // ... and it repairs from the publisher's server
  bool m_close_after_repair = false;  // a close came meanwhile: the window closes at the end
  bool m_asking = false;              // the question before the repair is shown
  bool m_exporting = false;           // the bundle worker runs: 取消 stops it
  wxString m_backup_folder;
  // Last: their threads are joined before anything else of the window goes.
  AnalysisWorker m_analysis_worker{this};
  SystemCheckWorker m_system_check_worker{this};
  BundleWorker m_bundle_worker{this};
  RepairWorker m_repair_worker{this};
  CheckWorker m_worker{this};
};

}  // namespace assistant
