// The assistant's repair: the source chosen (the publisher's server, a folder, or a pack chosen or
// dropped), the dry run's plan shown (for the server, the bytes it would download), the player
// asked, then the core's repair on the worker with its progress, and its report (each file,
// the backup folder with a button to open it, the final check).
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "resources/assistant_download_texts.h"
#include "resources/assistant_repair_texts.h"
#include "resources/assistant_texts.h"
#include "resources/remote_texts.h"

namespace assistant {

namespace {

// Where a pack support mailed is: the browser's or the mail program's downloads.
wxString PackFolderOffered() {
  const wxString downloads = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Downloads);
  return wxDirExists(downloads) ? downloads : wxString();
}

// Where a second installation most often stands: beside the game, in the folder that holds it.
wxString GoodFolderOffered(const wxString& game) {
  if (game.empty()) return {};
  wxFileName parent = wxFileName::DirName(game);
  if (parent.GetDirCount() == 0) return {};  // the game is a drive's or the system's root
  parent.RemoveLastDir();
  const wxString path = parent.GetPath(wxPATH_GET_VOLUME);
  return wxDirExists(path) ? path : wxString();
}

}  // namespace

void AssistantFrame::OnRepairFromPack(wxCommandEvent&) {
  if (m_busy) return;
  // Without a folder to start in, GTK's chooser opens on its recent files, mostly empty.
  wxFileDialog dialog(this, texts::kAssistantChoosePack, PackFolderOffered(), wxString(),
                      texts::kAssistantPackWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) StartRepair(dialog.GetPath(), true);
}

void AssistantFrame::OnRepairFromFolder(wxCommandEvent&) {
  if (m_busy) return;
  wxDirDialog dialog(this, texts::kAssistantChooseGoodFolder,
                     GoodFolderOffered(m_folder->GetValue().Strip(wxString::both)),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) StartRepair(dialog.GetPath(), true);
}

// The release's mirror is known once the plan's verification has named the release: a release
// without one is told so by the plan, in one sentence, before anything is asked or written.
void AssistantFrame::OnRepairFromServer(wxCommandEvent&) {
  if (m_busy) return;
  StartServerRepair(true, 0);
}

bool AssistantFrame::DropFiles(const wxArrayString& files) {
  if (m_busy || m_asking) return false;  // a drop on the window behind the question is none
  if (files.size() != 1) {
    m_progress_text->SetLabel(texts::kAssistantDropOneFile);
    return false;
  }
  if (!wxFileName(files[0]).GetExt().IsSameAs("zip", false) || wxDirExists(files[0])) {
    m_progress_text->SetLabel(texts::kAssistantDropNotAPack);
    return false;
  }
  StartRepair(files[0], true);
  return m_busy;  // no game folder named: nothing started
}

void AssistantFrame::OnOpenBackup(wxCommandEvent&) {
  if (m_backup_folder.empty() || open_folder(m_backup_folder)) return;
  m_progress_text->SetLabel(texts::AssistantCannotOpenBackup(m_backup_folder.ToStdWstring()));
}

bool AssistantFrame::ShowRepairStarting(bool dry_run, const wchar_t* what) {
  if (m_folder->GetValue().Strip(wxString::both).empty()) {
    m_progress_text->SetLabel(texts::kAssistantNoFolder);
    return false;
  }
  if (dry_run) m_result->Clear();
  // The plan tells no progress, nor the check before the repair writes: the bar pulses until the
  // repair's first progress fills it.
  m_gauge->Pulse();
  m_progress_text->SetLabel(dry_run ? texts::kAssistantPlanning : what);
  m_repairing = true;
  ShowBusy(true, false);  // a repair is never cut off part way
  return true;
}

void AssistantFrame::StartRepair(const wxString& source, bool dry_run) {
  if (!ShowRepairStarting(dry_run, texts::kAssistantRepairing)) return;
  m_downloading = false;
  m_repair_worker.Start(ToNative(m_folder->GetValue().Strip(wxString::both)), m_catalogue_start,
                        ToNative(source), dry_run);
}

void AssistantFrame::StartServerRepair(bool dry_run, std::uint64_t planned_bytes) {
  if (!ShowRepairStarting(dry_run, texts::kAssistantDownloading)) return;
  m_downloading = true;
  m_repair_worker.StartFromServer(ToNative(m_folder->GetValue().Strip(wxString::both)),
                                  m_catalogue_start, dry_run, planned_bytes);
}

bool AssistantFrame::ConfirmRepair(const RepairOutcomeEvent& plan) {
  const std::wstring asked = plan.from_server
                                 ? texts::AssistantDownloadQuestion(plan.result)
                                 : texts::AssistantRepairQuestion(plan.result, plan.source);
  wxMessageDialog question(this, asked, texts::kAssistantConfirmCaption,
                           wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
  m_asking = true;
  const bool yes = question.ShowModal() == wxID_YES;
  m_asking = false;
  return yes;
}

void AssistantFrame::OnRepairProgress(wxThreadEvent& event) {
  const auto progress = event.GetPayload<texts::AssistantProgress>();
  ShowGauge(progress);
  // The player asked to close: that sentence stays until the window closes.
  if (!m_close_after_repair) {
    m_progress_text->SetLabel(m_downloading ? texts::AssistantDownloadProgressText(progress)
                                            : texts::AssistantRepairProgressText(progress));
  }
}

void AssistantFrame::OnRepairDone(wxThreadEvent& event) {
  const auto outcome = event.GetPayload<RepairOutcomeEvent>();
  m_repairing = false;
  m_gauge->SetValue(0);
  if (!outcome.dry_run) {
    // In the system's own spelling ("\\" on Windows), as the report names it and Explorer takes it.
    const wxString folder = FromNative(outcome.result.backup_folder);
    m_backup_folder = folder.empty() ? folder : wxFileName(folder).GetFullPath();
  }
  ShowBusy(false, false);
  if (!outcome.dry_run) {
    ShowLines(texts::AssistantRepairReport(outcome.result, outcome.from_server));
    if (m_close_after_repair) Close();
    return;
  }
  std::vector<std::wstring> plan = texts::AssistantRepairPlan(outcome.result, outcome.from_server);
  ShowLines(plan);
  if (m_close_after_repair) {
    Close();  // nothing was written yet: nothing to ask
    return;
  }
  if (outcome.result.status != repair::RepairStatus::kRan ||
      texts::RepairableFiles(outcome.result) == 0) {
    return;
  }
  AskAndRepair(outcome, std::move(plan));
}

void AssistantFrame::AskAndRepair(const RepairOutcomeEvent& plan, std::vector<std::wstring> lines) {
  if (!ConfirmRepair(plan)) {
    lines.insert(lines.begin(), texts::kAssistantNotRepaired);
    ShowLines(lines);
    return;
  }
  if (plan.from_server) {
    bool downloads = false;
    StartServerRepair(false, texts::DownloadBytes(plan.result, &downloads));
  } else {
    StartRepair(FromNative(plan.source), false);
  }
}

}  // namespace assistant
