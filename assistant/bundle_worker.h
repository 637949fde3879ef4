// 导出诊断包 on a thread of its own: the core gathers the reports (bundle/support_report.h, as
// tavrin-doctor-cli report does, in the same JSON), then writes the bundle as a new file into the
// first folder offered that is there. Progress and the outcome reach the window as wx events.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assistant/progress_clock.h"
#include "bundle/bundle_placement.h"
#include "bundle/support_report.h"
#include "resources/assistant_bundle_texts.h"

namespace assistant {

// The end of an export, carried by EVT_ASSISTANT_BUNDLE_DONE.
struct BundleOutcome {
  bool cancelled = false;  // stopped while the game's files were read: nothing was written
  bool no_folder = false;  // none of the folders offered is there: nothing was gathered
  bundle::PlacedBundle placed;
};

// What the export needs: the game, where the catalogues are searched from, the folders offered
// for the bundle in order, and the game folder as the player typed it (check.json's "game").
struct BundleJob {
  platform::NativePath game;
  platform::NativePath catalogue_start;
  std::vector<platform::NativePath> folders;
  std::string game_shown;
};

// Progress (payload texts::AssistantBundleProgress), then the outcome (payload BundleOutcome).
wxDECLARE_EVENT(EVT_ASSISTANT_BUNDLE_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(EVT_ASSISTANT_BUNDLE_DONE, wxThreadEvent);

class BundleWorker : private bundle::ReportObserver {
 public:
  explicit BundleWorker(wxEvtHandler* target) : m_target(target) {}
  ~BundleWorker() override;  // cancels an export still reading and waits for its thread
  BundleWorker(const BundleWorker&) = delete;
  BundleWorker& operator=(const BundleWorker&) = delete;

  // One export at a time: the window starts the next once it has the outcome.
  void Start(BundleJob job);
  // Stops the reading of the game's files after the file being read; the outcome still follows.
  // Once the bundle is being written it is finished: the writing is short and bounded.
  void Cancel() { m_cancel = true; }
  bool CancelRequested() const { return m_cancel; }

  // Seam for tests: called on the worker's thread after each file read, with the files read in
  // this step, so that a test can cancel at a known point.
  std::function<void(std::uint64_t)> after_file;

 private:
  void Run(const BundleJob& job);
  void OnStep(bundle::ReportStep step) override;
  void OnStart(std::uint64_t files, std::uint64_t bytes) override;
  void OnBytes(std::uint64_t bytes) override;
  bool KeepChecking() override;
  void StartStep(texts::BundleStep step);
  void PostProgress(bool always);

  wxEvtHandler* m_target;
  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  // Touched by the worker's thread only, while it runs.
  texts::AssistantBundleProgress m_progress;
  ProgressClock m_clock;
};

}  // namespace assistant
