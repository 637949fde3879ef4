// The assistant's window: laid out with sizers, the check run by CheckWorker, a close that waits
// for a repair and cancels a check or an export.
#include "assistant/assistant_frame.h"

#include <wx/dirdlg.h>

#include "assistant/pack_drop_target.h"

#include "app/wx_path.h"
#include "assistant/assistant_settings.h"
#include "platform/file_manager.h"
#include "platform/user_folders.h"
#include "resources/assistant_analysis_texts.h"
#include "resources/assistant_bundle_texts.h"
#include "resources/assistant_download_texts.h"
#include "resources/assistant_repair_texts.h"
#include "resources/assistant_system_check_texts.h"
#include "resources/assistant_texts.h"

namespace assistant {

namespace {

constexpr int kGaugeRange = 100;
// Sizes are in characters or DIPs, never pixels: the program is per-monitor DPI aware (its
// manifest), and wx rescales borders, spacers and minimum sizes when the window changes monitor.
// Wide enough for a deep game path and the longest verdict without wrapping.
constexpr int kResultWidthChars = 72;
constexpr int kResultLines = 14;

}  // namespace

AssistantFrame::AssistantFrame(const AssistantStart& start)
    : wxFrame(nullptr, wxID_ANY, texts::kAssistantTitle), m_catalogue_start(start.catalogue_start) {
  BuildControls();
  m_folder->ChangeValue(FromNative(start.game));
  Bind(wxEVT_BUTTON, &AssistantFrame::OnBrowse, this, ID_ASSISTANT_BROWSE);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnCheck, this, ID_ASSISTANT_CHECK);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnCancel, this, ID_ASSISTANT_CANCEL);
  Bind(EVT_ASSISTANT_CHECK_PROGRESS, &AssistantFrame::OnProgress, this);
  Bind(EVT_ASSISTANT_CHECK_DONE, &AssistantFrame::OnDone, this);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnRepairFromPack, this, ID_ASSISTANT_REPAIR_FROM_PACK);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnRepairFromFolder, this, ID_ASSISTANT_REPAIR_FROM_FOLDER);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnRepairFromServer, this, ID_ASSISTANT_REPAIR_FROM_SERVER);
  Bind(EVT_ASSISTANT_REPAIR_PROGRESS, &AssistantFrame::OnRepairProgress, this);
  Bind(EVT_ASSISTANT_REPAIR_DONE, &AssistantFrame::OnRepairDone, this);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnOpenBackup, this, ID_ASSISTANT_OPEN_BACKUP);
  Bind(wxEVT_CLOSE_WINDOW, &AssistantFrame::OnClose, this);
  open_folder = [](const wxString& folder) { return wxLaunchDefaultApplication(folder); };
  SetDropTarget(new PackDropTarget(this));  // the window owns it
  Bind(wxEVT_BUTTON, &AssistantFrame::OnAnalyse, this, ID_ASSISTANT_ANALYSE);
  Bind(EVT_ASSISTANT_ANALYSIS_DONE, &AssistantFrame::OnAnalysisDone, this);
  BindSupport();
}

void AssistantFrame::BindSupport() {
  Bind(wxEVT_BUTTON, &AssistantFrame::OnSystemCheck, this, ID_ASSISTANT_SYSTEM_CHECK);
  Bind(EVT_ASSISTANT_SYSTEM_CHECK_DONE, &AssistantFrame::OnSystemCheckDone, this);
  Bind(wxEVT_BUTTON, &AssistantFrame::OnExportBundle, this, ID_ASSISTANT_EXPORT_BUNDLE);
  Bind(EVT_ASSISTANT_BUNDLE_PROGRESS, &AssistantFrame::OnBundleProgress, this);
  Bind(EVT_ASSISTANT_BUNDLE_DONE, &AssistantFrame::OnBundleDone, this);
  show_file = [](const wxString& file) { return platform::ShowFileInFolder(ToNative(file)); };
  bundle_folders = [] {
    const platform::PlayerFolders folders = platform::PlayerFolderPaths();
    return std::vector<wxString>{FromNative(folders.desktop), FromNative(folders.downloads),
                                 FromNative(folders.profile)};
  };
}

void AssistantFrame::BuildControls() {
  auto* panel = new wxPanel(this);  // a panel gives the window tab traversal
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(FolderRow(panel), wxSizerFlags().Expand().Border());
  column->Add(ButtonRows(panel), wxSizerFlags().Border(wxLEFT | wxRIGHT));
  m_gauge = new wxGauge(panel, wxID_ANY, kGaugeRange);
  column->Add(m_gauge, wxSizerFlags().Expand().Border());
  m_progress_text = new wxStaticText(panel, wxID_ANY, texts::kAssistantIdle);
  column->Add(m_progress_text, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
  column->Add(new wxStaticText(panel, wxID_ANY, texts::kAssistantResult),
              wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
  // Wrapped: an advice is a sentence longer than the window, and a player should not have to
  // scroll sideways to read it.
  m_result = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
  const wxSize line = m_result->GetTextExtent("M");
  m_result->SetInitialSize(wxSize(line.x * kResultWidthChars, line.y * kResultLines));
  column->Add(m_result, wxSizerFlags(1).Expand().Border());
  panel->SetSizer(column);
  auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
  frame_sizer->Add(panel, wxSizerFlags(1).Expand());
  SetSizerAndFit(frame_sizer);
  m_check->SetDefault();
  m_folder->SetFocus();
}

wxSizer* AssistantFrame::FolderRow(wxWindow* parent) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(parent, wxID_ANY, texts::kAssistantGameFolder),
           wxSizerFlags().CenterVertical().Border(wxRIGHT));
  m_folder = new wxTextCtrl(parent, wxID_ANY);
  row->Add(m_folder, wxSizerFlags(1).CenterVertical());
  m_browse = new wxButton(parent, ID_ASSISTANT_BROWSE, texts::kAssistantBrowse);
  row->Add(m_browse, wxSizerFlags().CenterVertical().Border(wxLEFT));
  return row;
}

wxSizer* AssistantFrame::ButtonRows(wxWindow* parent) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_check = new wxButton(parent, ID_ASSISTANT_CHECK, texts::kAssistantCheck);
  m_cancel = new wxButton(parent, ID_ASSISTANT_CANCEL, texts::kAssistantCancel);
  m_cancel->Disable();
  m_repair_from_server =
      new wxButton(parent, ID_ASSISTANT_REPAIR_FROM_SERVER, texts::kAssistantRepairFromServer);
  m_repair_from_server->SetToolTip(texts::kAssistantRepairFromServerTip);
  m_repair_from_pack =
      new wxButton(parent, ID_ASSISTANT_REPAIR_FROM_PACK, texts::kAssistantRepairFromPack);
  m_repair_from_folder =
      new wxButton(parent, ID_ASSISTANT_REPAIR_FROM_FOLDER, texts::kAssistantRepairFromFolder);
  row->Add(m_check, wxSizerFlags().Border(wxRIGHT));
  row->Add(m_cancel, wxSizerFlags().Border(wxRIGHT));
  row->AddSpacer(FromDIP(16));  // the repairs apart from the check
  row->Add(m_repair_from_server, wxSizerFlags().Border(wxRIGHT));
  row->Add(m_repair_from_pack, wxSizerFlags().Border(wxRIGHT));
  m_analyse = new wxButton(parent, ID_ASSISTANT_ANALYSE, texts::kAssistantAnalyse);
  m_open_backup = new wxButton(parent, ID_ASSISTANT_OPEN_BACKUP, texts::kAssistantOpenBackup);
  m_open_backup->Disable();  // until a repair has kept old files
  row->Add(m_repair_from_folder, wxSizerFlags().Border(wxRIGHT));
  row->Add(m_open_backup);
  // Reading the log and the system, and the bundle for support, on a row of their own below the
  // files' buttons: in one row the window would be wider than a 1024-pixel screen.
  auto* reading = new wxBoxSizer(wxHORIZONTAL);
  reading->Add(m_analyse, wxSizerFlags().Border(wxRIGHT));
  m_system_check = new wxButton(parent, ID_ASSISTANT_SYSTEM_CHECK, texts::kAssistantSystemCheck);
  m_export_bundle = new wxButton(parent, ID_ASSISTANT_EXPORT_BUNDLE, texts::kAssistantExportBundle);
  reading->Add(m_system_check, wxSizerFlags().Border(wxRIGHT));
  reading->Add(m_export_bundle);
  auto* rows = new wxBoxSizer(wxVERTICAL);
  rows->Add(row);
  rows->Add(reading, wxSizerFlags().Border(wxTOP));
  return rows;
}

void AssistantFrame::OnBrowse(wxCommandEvent&) {
  wxDirDialog dialog(this, texts::kAssistantChooseFolder, m_folder->GetValue(),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) m_folder->ChangeValue(dialog.GetPath());
}

void AssistantFrame::OnCheck(wxCommandEvent&) {
  if (m_busy) return;
  const wxString folder = m_folder->GetValue().Strip(wxString::both);
  if (folder.empty()) {
    m_progress_text->SetLabel(texts::kAssistantNoFolder);
    return;
  }
  RememberGameFolder(ToNative(folder));  // a settings file that cannot be written changes nothing
  m_result->Clear();
  m_gauge->SetValue(0);
  m_progress_text->SetLabel(texts::kAssistantStarting);
  ShowBusy(true, true);
  m_worker.Start(ToNative(folder), m_catalogue_start);
}

void AssistantFrame::OnCancel(wxCommandEvent&) {
  if (!m_busy) return;
  if (m_exporting) {
    m_bundle_worker.Cancel();
  } else {
    m_worker.Cancel();
  }
  m_cancel->Disable();
  m_progress_text->SetLabel(texts::kAssistantCancelling);
}

void AssistantFrame::OnProgress(wxThreadEvent& event) {
  const auto progress = event.GetPayload<texts::AssistantProgress>();
  ShowGauge(progress);
  if (!m_worker.CancelRequested())
    m_progress_text->SetLabel(texts::AssistantProgressText(progress));
}

// By bytes where their total is known, else by files.
void AssistantFrame::ShowGauge(const texts::AssistantProgress& progress) {
  const std::uint64_t total =
      progress.total_bytes > 0 ? progress.total_bytes : progress.total_files;
  const std::uint64_t done = progress.total_bytes > 0 ? progress.bytes : progress.files;
  m_gauge->SetValue(
      total > 0 ? static_cast<int>(std::min<std::uint64_t>(done, total) * kGaugeRange / total) : 0);
}

void AssistantFrame::OnClose(wxCloseEvent& event) {
  // A repair cut off part way could leave a file neither old nor new: the window waits for its
  // end, and closes then. Only a close that cannot be refused (the system ending the session)
  // goes on, and the repair worker's destructor still waits for the repair.
  if (m_repairing && event.CanVeto()) {
    event.Veto();
    m_close_after_repair = true;
    m_progress_text->SetLabel(texts::kAssistantCloseAfterRepair);
    return;
  }
  m_worker.Cancel();         // a check stops after its entry; its destructor waits for that
  m_bundle_worker.Cancel();  // an export too, writing nothing; a bundle being written is finished
  Destroy();
}

void AssistantFrame::OnDone(wxThreadEvent& event) {
  const auto outcome = event.GetPayload<CheckOutcome>();
  const texts::CheckEnd end =
      outcome.cancelled ? texts::CheckEnd::kCancelled : texts::CheckEnd::kFinished;
  const std::vector<std::wstring> lines = texts::AssistantReport(
      outcome.verification, end, outcome.identification ? &*outcome.identification : nullptr);
  ShowLines(lines);
  ShowBusy(false, false);
}

void AssistantFrame::ShowLines(const std::vector<std::wstring>& lines) {
  wxString text;
  for (const std::wstring& line : lines) {
    if (!text.empty()) text += "\n";
    text += wxString(line);
  }
  m_result->ChangeValue(text);
  m_progress_text->SetLabel(lines.empty() ? wxString() : wxString(lines.front()));
}

void AssistantFrame::ShowBusy(bool busy, bool cancellable) {
  m_busy = busy;
  for (wxWindow* control :
       {static_cast<wxWindow*>(m_check), static_cast<wxWindow*>(m_browse),
        static_cast<wxWindow*>(m_repair_from_server), static_cast<wxWindow*>(m_repair_from_pack),
        static_cast<wxWindow*>(m_repair_from_folder), static_cast<wxWindow*>(m_analyse),
        static_cast<wxWindow*>(m_system_check), static_cast<wxWindow*>(m_export_bundle)}) {
    control->Enable(!busy);
  }
  m_folder->SetEditable(!busy);
  m_cancel->Enable(busy && cancellable);
  m_open_backup->Enable(!busy && !m_backup_folder.empty());
  if (!busy) m_check->SetFocus();
}

}  // namespace assistant
