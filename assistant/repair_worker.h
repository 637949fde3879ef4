// The repair on a thread of its own: the core's RepairFrom (a dry run for the plan, then the
// repair itself) runs there, and its result reaches the window as a wx event.
#pragma once

#include <wx/event.h>

#include <thread>

#include "repair/repair.h"

namespace assistant {

// The end of a plan or a repair, carried by EVT_ASSISTANT_REPAIR_DONE.
struct RepairOutcomeEvent {
  repair::RepairResult result;
  platform::NativePath source;
  bool dry_run = false;
};

wxDECLARE_EVENT(EVT_ASSISTANT_REPAIR_DONE, wxThreadEvent);

class RepairWorker {
 public:
  explicit RepairWorker(wxEvtHandler* target) : m_target(target) {}
  ~RepairWorker();  // waits for a repair still running: it must not be cut off part way
  RepairWorker(const RepairWorker&) = delete;
  RepairWorker& operator=(const RepairWorker&) = delete;

  // Repairs game from source (a folder or a repair pack) with the catalogues found from
  // catalogue_start; dry_run: the plan only, nothing written.
  void Start(const platform::NativePath& game, const platform::NativePath& catalogue_start,
             const platform::NativePath& source, bool dry_run);

 private:
  void Run(const platform::NativePath& game, const platform::NativePath& catalogue_start,
           const platform::NativePath& source, bool dry_run);

  wxEvtHandler* m_target;
  std::thread m_thread;
};

}  // namespace assistant
