// The system check on a thread of its own: the core gathers the machine's and the game folder's
// facts there (a walk of the folder, a look-up per catalogued file) and judges them; the results
// reach the window as a queued wx event.
#pragma once

#include <wx/event.h>

#include <thread>
#include <vector>

#include "diagnose/system_check.h"
#include "platform/platform.h"

namespace assistant {

// The end of a system check, carried by EVT_ASSISTANT_SYSTEM_CHECK_DONE.
struct SystemCheckOutcome {
  std::vector<diagnose::CheckResult> results;  // in diagnose::CheckId order
};

wxDECLARE_EVENT(EVT_ASSISTANT_SYSTEM_CHECK_DONE, wxThreadEvent);

class SystemCheckWorker {
 public:
  explicit SystemCheckWorker(wxEvtHandler* target) : m_target(target) {}
  ~SystemCheckWorker();  // waits for the check still running; it writes nothing the game keeps
  SystemCheckWorker(const SystemCheckWorker&) = delete;
  SystemCheckWorker& operator=(const SystemCheckWorker&) = delete;

  // Checks the system for game, the release's catalogue found from catalogue_start as the check
  // finds it (verify::SearchReleaseCatalogues), as tavrin-doctor-cli check does.
  void Start(const platform::NativePath& game, const platform::NativePath& catalogue_start);

 private:
  void Run(const platform::NativePath& game, const platform::NativePath& catalogue_start);

  wxEvtHandler* m_target;
  std::thread m_thread;
};

}  // namespace assistant
