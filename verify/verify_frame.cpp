// The main window's release identification and the verification command.
#include "app/my_frame.h"
#include "app/status_ticker.h"
#include "app/wx_path.h"
#include "resources/texts.h"
#include "verify/release.h"
#include "verify/verify.h"

namespace {

wxString ReportFor(const verify::Problem& problem) {
  // A file that cannot be opened is missing to the player; one that fails part way differs.
  const bool missing = problem.kind == verify::ProblemKind::kMissing ||
                       (problem.kind == verify::ProblemKind::kUnreadable && !problem.opened);
  return wxString(texts::kDataAbnormal) + " " +
         (missing ? texts::kMissingFile : texts::kDifferingFile) + "! " + FromUtf16(problem.path);
}

// Status bar progress; the first problem is reported and ends the check.
class FirstProblemObserver : public verify::VerifyObserver {
 public:
  explicit FirstProblemObserver(MyFrame* frame) : m_frame(frame), m_ticker(frame) {}
  void OnEntry(const platform::NativePath& full_path) override { m_ticker.Offer(full_path); }
  bool OnProblem(const verify::Problem& problem) override {
    m_ticker.Flush();
    m_frame->ShowTip(ReportFor(problem));
    return false;
  }

 private:
  MyFrame* m_frame;
  StatusTicker m_ticker;
};

}  // namespace

std::unique_ptr<catalogue::Catalogue> MyFrame::LoadReleaseCatalogue(const wxString& marker_path) {
  verify::ReleaseResult release = verify::LoadRelease(
      ToNative(marker_path), ToNative(m_gameDirectory), ToNative(m_startDirectory), m_versionTable);
  if (const wchar_t* message = verify::ReleaseMessage(release.status)) ShowTip(message);
  return std::make_unique<catalogue::Catalogue>(std::move(release.entries));
}

void MyFrame::OnVerify(wxCommandEvent& WXUNUSED(event)) {
  ShowStatusNow(texts::kVerifying);
  wxString chosen;
  if (!ChooseGameDirectory(true, &chosen)) return;
  m_gameDirectory = chosen;
  std::unique_ptr<catalogue::Catalogue> entries =
      LoadReleaseCatalogue(m_gameDirectory + "/" + verify::kMarkerName);
  verify::VerifyReport report;
  {
    FirstProblemObserver observer(this);
    report = verify::VerifyEntries(ToNative(m_gameDirectory), *entries, &observer);
  }
  if (report.problems.empty() && !entries->empty()) ShowTip(texts::kVersionCorrect);
}
