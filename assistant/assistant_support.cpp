// What a player sends customer service, from the window: 系统检查 (the core's system check on the
// worker, each check's verdict, evidence and advice shown) and 导出诊断包 (the support bundle
// written to a folder the player sees, then shown there).
#include <wx/filename.h>

#include "app/wx_path.h"
#include "assistant/assistant_frame.h"
#include "resources/assistant_bundle_texts.h"
#include "resources/assistant_system_check_texts.h"
#include "resources/assistant_texts.h"
#include "resources/texts.h"

namespace assistant {

// An empty folder asks for one, a folder that is not there says so: both before any worker.
bool AssistantFrame::GameFolderIsThere(const wxString& folder) {
  if (folder.empty()) {
    m_progress_text->SetLabel(texts::kAssistantNoFolder);
    return false;
  }
  if (platform::KindOf(ToNative(folder)) == platform::PathKind::kDirectory) return true;
  ShowLines({texts::Fill(texts::kAssistantGameFolderMissing, {{L"path", folder.ToStdWstring()}})});
  return false;
}

void AssistantFrame::OnSystemCheck(wxCommandEvent&) {
  if (m_busy) return;
  const wxString folder = m_folder->GetValue().Strip(wxString::both);
  if (!GameFolderIsThere(folder)) return;
  m_result->Clear();
  m_gauge->Pulse();  // the facts come without progress, and in moments
  m_progress_text->SetLabel(texts::kAssistantSystemChecking);
  ShowBusy(true, false);
  m_system_check_worker.Start(ToNative(folder), m_catalogue_start);
}

void AssistantFrame::OnSystemCheckDone(wxThreadEvent& event) {
  const auto outcome = event.GetPayload<SystemCheckOutcome>();
  m_gauge->SetValue(0);
  ShowLines(texts::AssistantSystemCheckReport(outcome.results));
  ShowBusy(false, false);
}

void AssistantFrame::OnExportBundle(wxCommandEvent&) {
  if (m_busy) return;
  const wxString folder = m_folder->GetValue().Strip(wxString::both);
  if (!GameFolderIsThere(folder)) return;
  BundleJob job;
  job.game = ToNative(folder);
  job.catalogue_start = m_catalogue_start;
  for (const wxString& offered : bundle_folders()) job.folders.push_back(ToNative(offered));
  job.game_shown = folder.utf8_string();
  m_result->Clear();
  m_gauge->SetValue(0);
  m_progress_text->SetLabel(texts::kAssistantBundleStarting);
  m_exporting = true;
  ShowBusy(true, true);
  m_bundle_worker.Start(std::move(job));
}

void AssistantFrame::OnBundleProgress(wxThreadEvent& event) {
  const auto progress = event.GetPayload<texts::AssistantBundleProgress>();
  const bool reading = progress.step == texts::BundleStep::kVerifying ||
                       progress.step == texts::BundleStep::kIdentifying;
  if (reading) {
    ShowGauge(progress.files);
  } else {
    m_gauge->Pulse();
  }
  if (!m_bundle_worker.CancelRequested()) {
    m_progress_text->SetLabel(texts::AssistantBundleProgressText(progress));
  }
}

void AssistantFrame::OnBundleDone(wxThreadEvent& event) {
  const auto outcome = event.GetPayload<BundleOutcome>();
  m_exporting = false;
  m_gauge->SetValue(0);
  std::vector<std::wstring> lines;
  if (outcome.cancelled) {
    lines.emplace_back(texts::kAssistantBundleCancelled);
  } else if (outcome.no_folder) {
    lines.emplace_back(texts::kAssistantBundleNoFolder);
  } else {
    lines = texts::AssistantBundleReport(outcome.placed);
  }
  ShowBusy(false, false);
  const bool written = !outcome.cancelled && !outcome.no_folder &&
                       outcome.placed.result.status == bundle::BundleStatus::kWritten;
  if (written) {
    const wxString file = FromNative(outcome.placed.path);
    const wxString folder = wxFileName(file).GetPath();
    if (!show_file(file) && !open_folder(folder)) {
      lines.push_back(texts::Fill(texts::kAssistantBundleFolderNotOpened,
                                  {{L"folder", folder.ToStdWstring()}}));
    }
  }
  ShowLines(lines);
}

}  // namespace assistant
