// The repair's thread: exactly the core's repair, with every check it makes.
#include "assistant/repair_worker.h"

#include <algorithm>

#include "verify/catalogue_search.h"

wxDEFINE_EVENT(assistant::EVT_ASSISTANT_REPAIR_DONE, wxThreadEvent);

namespace assistant {

RepairWorker::~RepairWorker() {
  if (m_thread.joinable()) m_thread.join();
}

void RepairWorker::Start(const platform::NativePath& game,
                         const platform::NativePath& catalogue_start,
                         const platform::NativePath& source, bool dry_run) {
  if (m_thread.joinable()) m_thread.join();  // the last one posted its outcome already
  m_thread = std::thread(&RepairWorker::Run, this, game, catalogue_start, source, dry_run);
}

void RepairWorker::Run(const platform::NativePath& game,
                       const platform::NativePath& catalogue_start,
                       const platform::NativePath& source, bool dry_run) {
  const verify::VersionTable versions = verify::StandardVersionTable();
  repair::RepairOptions options;
  options.dry_run = dry_run;
  options.workers = std::max(1u, std::thread::hardware_concurrency());
  RepairOutcomeEvent outcome;
  outcome.result = repair::RepairFrom(game, verify::SearchCatalogues(catalogue_start, versions),
                                      versions, source, options);
  outcome.source = source;
  outcome.dry_run = dry_run;
  auto* done = new wxThreadEvent(EVT_ASSISTANT_REPAIR_DONE);
  done->SetPayload(outcome);
  m_target->QueueEvent(done);
}

}  // namespace assistant
