// The check on a thread of its own: the core's verification runs there, and its progress and
// result reach the window as wx events, so that no widget is touched off the main thread.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "assistant/progress_clock.h"
#include "resources/assistant_texts.h"
#include "verify/identify.h"
#include "verify/installation.h"

namespace assistant {

// The end of a check, carried by EVT_ASSISTANT_CHECK_DONE.
struct CheckOutcome {
  verify::Verification verification;
  bool cancelled = false;  // the verification was stopped
  // The closest release, when the verification left the release in doubt
  // (verify::CallsForIdentification); stopped when cancelled meanwhile.
  std::optional<verify::Identification> identification;
};

// Progress (payload texts::AssistantProgress), then the outcome (payload CheckOutcome).
wxDECLARE_EVENT(EVT_ASSISTANT_CHECK_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(EVT_ASSISTANT_CHECK_DONE, wxThreadEvent);

class CheckWorker : private verify::VerifyObserver {
 public:
  explicit CheckWorker(wxEvtHandler* target) : m_target(target) {}
  ~CheckWorker() override;  // cancels a check still running and waits for its thread
  CheckWorker(const CheckWorker&) = delete;
  CheckWorker& operator=(const CheckWorker&) = delete;

  // Checks game against the catalogues found from catalogue_start (verify::SearchReleaseCatalogues)
  // and, when that leaves the release in doubt, identifies the closest release against the same
  // catalogues: a second phase with progress of its own, cancelled as the first.
  // Only one check at a time: the window starts the next once it has the outcome.
  void Start(const platform::NativePath& game, const platform::NativePath& catalogue_start);
  // Asks the core to stop after the entry it is checking; the outcome still follows.
  void Cancel() { m_cancel = true; }
  bool CancelRequested() const { return m_cancel; }
  // The threads reading the files, in both phases: as many as the command line reads with by
  // default (one per processor the program may use, at most 8).
  static unsigned Workers();

  // Seam for tests: called on the worker's thread after each entry with the entries checked, so
  // that a test can cancel at a known point.
  std::function<void(std::uint64_t)> after_entry;
  // The same for the identification, after each file with the files compared.
  std::function<void(std::uint64_t)> after_identified_file;

 private:
  // The thread keeps its own copies of the paths: the window may change its own meanwhile.
  void Run(const platform::NativePath& game, const platform::NativePath& catalogue_start);
  verify::Identification Identify(const platform::NativePath& game,
                                  const verify::CatalogueSearch& catalogues,
                                  const verify::VersionTable& versions, unsigned workers);
  void StartPhase(bool identifying);
  void OnStart(std::uint64_t files, std::uint64_t bytes) override;
  void OnBytes(std::uint64_t bytes) override;
  bool KeepChecking() override;
  void PostProgress(bool always);

  wxEvtHandler* m_target;
  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  // Touched by the worker's thread only, while it runs.
  texts::AssistantProgress m_progress;
  ProgressClock m_clock;
};

}  // namespace assistant
