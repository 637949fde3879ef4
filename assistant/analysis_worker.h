// The crash analysis on a thread of its own: the core reads the game's log there (it may be
// large), and its outcome reaches the window as a queued wx event.
#pragma once

#include <wx/event.h>

#include <thread>

#include "diagnose/analysis.h"
#include "platform/platform.h"

namespace assistant {

// The end of an analysis, carried by EVT_ASSISTANT_ANALYSIS_DONE.
struct AnalysisOutcome {
  diagnose::AnalysisResult result;
  platform::NativePath log;
};

wxDECLARE_EVENT(EVT_ASSISTANT_ANALYSIS_DONE, wxThreadEvent);

class AnalysisWorker {
 public:
  explicit AnalysisWorker(wxEvtHandler* target) : m_target(target) {}
  ~AnalysisWorker();  // waits for the read still running; it only reads
  AnalysisWorker(const AnalysisWorker&) = delete;
  AnalysisWorker& operator=(const AnalysisWorker&) = delete;

  // Analyses the game's log (diagnose::LogPath below game).
  void Start(const platform::NativePath& game);

 private:
  void Run(const platform::NativePath& game);

  wxEvtHandler* m_target;
  std::thread m_thread;
};

}  // namespace assistant
