// The repair on a thread of its own: the core's RepairFrom, or RepairFromMirror for the
// publisher's server (a dry run for the plan, then the repair itself), runs there, and its progress
// and result reach the window as wx events, so that no widget is touched off the main thread.
#pragma once

#include <wx/event.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "assistant/progress_clock.h"
#include "repair/remote_download.h"
#include "repair/repair.h"
#include "repair/repair_observer.h"
#include "resources/assistant_texts.h"

namespace assistant {

// The end of a plan or a repair, carried by EVT_ASSISTANT_REPAIR_DONE.
struct RepairOutcomeEvent {
  repair::RepairResult result;
  platform::NativePath source;  // empty for the publisher's server
  bool from_server = false;
  bool dry_run = false;
};

// While the repair writes (never the plan): its progress, payload texts::AssistantProgress (files
// dealt with, bytes written or downloaded, the rate of a download, the time left). Then the
// outcome.
wxDECLARE_EVENT(EVT_ASSISTANT_REPAIR_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(EVT_ASSISTANT_REPAIR_DONE, wxThreadEvent);

class RepairWorker : private repair::RepairObserver {
 public:
  explicit RepairWorker(wxEvtHandler* target);
  ~RepairWorker() override;  // waits for a repair still running: it must not be cut off part way
  RepairWorker(const RepairWorker&) = delete;
  RepairWorker& operator=(const RepairWorker&) = delete;

  // Repairs game from source (a folder or a repair pack) with the catalogues found from
  // catalogue_start; dry_run: the plan only, nothing written.
  void Start(const platform::NativePath& game, const platform::NativePath& catalogue_start,
             const platform::NativePath& source, bool dry_run);

  // The same from the release's mirror on the publisher's server; planned_bytes: what the plan
  // said the repair downloads, the bar's whole.
  void StartFromServer(const platform::NativePath& game,
                       const platform::NativePath& catalogue_start, bool dry_run,
                       std::uint64_t planned_bytes);

  // How the server is reached: the platform's HTTPS unless a test sets a server of its own (and
  // a wait that does not sleep). Set before a start, never while one runs.
  repair::DownloadSettings downloads;

  // Seam for tests: called on the worker's thread after each file the repair dealt with, once
  // its progress is posted, with the files dealt with so far; a test may hold the repair there.
  std::function<void(std::uint64_t)> after_file;

 private:
  void Run(const platform::NativePath& game, const platform::NativePath& catalogue_start,
           const platform::NativePath& source, bool dry_run);
  void RunFromServer(const platform::NativePath& game, const platform::NativePath& catalogue_start,
                     bool dry_run);
  repair::RepairOptions Options(bool dry_run);
  void Post(const RepairOutcomeEvent& outcome);
  // The core calls these on the worker's thread alone (repair_observer.h), so the counts below
  // need no lock: the window only ever sees copies, in events.
  void OnStart(std::uint64_t files, std::uint64_t bytes) override;
  void OnBytes(std::uint64_t bytes) override;
  void OnFileDone(const repair::FileRepair& file) override;
  void PostProgress(bool always);

  wxEvtHandler* m_target;
  std::thread m_thread;
  // Touched by the worker's thread only, while it runs.
  texts::AssistantProgress m_progress;
  std::uint64_t m_planned_bytes = 0;  // a download's whole, from its plan; 0: the source's sizes
  bool m_downloading = false;
  ProgressClock m_clock;
};

}  // namespace assistant
