// The main window's release identification and the verification command.
#include "app/my_frame.h"
#include "app/status_ticker.h"
#include "app/wx_path.h"
#include "resources/texts.h"
#include "resources/verify_texts.h"
#include "verify/catalogue_search.h"
#include "verify/installation.h"

namespace {

// Status bar progress; the first problem is reported and ends the check.
class FirstProblemObserver : public verify::VerifyObserver {
 public:
  explicit FirstProblemObserver(MyFrame* frame) : m_frame(frame), m_ticker(frame) {}
  void OnEntry(const platform::NativePath& full_path) override { m_ticker.Offer(full_path); }
  bool OnProblem(const verify::Problem& problem) override {
    m_ticker.Flush();
    m_frame->ShowTip(texts::ProblemReport(problem));
    return false;
  }

 private:
  // Not owned. The observer is a local in OnVerify, so the window outlives it.
  MyFrame* m_frame;
  StatusTicker m_ticker;
};

}  // namespace

// The catalogues are searched for as the command line searches: the start folder first (unless
// another user could have put its catalogues there), then the program's own folder, so that a
// window started from a shortcut or a terminal elsewhere still finds those beside it, then the
// installed data folders. checkfile.dat is still written to the start folder.
std::unique_ptr<catalogue::Catalogue> MyFrame::LoadReleaseCatalogue(const wxString& marker_path) {
  const verify::CatalogueSearch catalogues =
      verify::SearchCatalogues(m_startDirectory, m_versionTable);
  verify::ReleaseResult release = verify::LoadRelease(ToNative(marker_path), m_gameDirectory,
                                                      catalogues.folder, m_versionTable);
  if (const wchar_t* message = texts::WindowVerifyText(release.status)) {
    ShowTip(message);
  }
  return std::make_unique<catalogue::Catalogue>(std::move(release.entries));
}

void MyFrame::OnVerify(wxCommandEvent& WXUNUSED(event)) {
  ShowStatusNow(texts::kVerifying);
  wxString chosen;
  if (!ChooseGameDirectory(true, &chosen)) return;
  m_gameDirectory = ToNative(chosen);
  verify::Verification result;
  {
    FirstProblemObserver observer(this);
    result = verify::VerifyInstallation(m_gameDirectory,
                                        verify::SearchCatalogues(m_startDirectory, m_versionTable),
                                        m_versionTable, verify::VerifyOptions(), &observer);
  }
  if (const wchar_t* message = texts::WindowVerifyText(result.status)) ShowTip(message);
  if (result.ok()) ShowTip(texts::kVersionCorrect);
}
