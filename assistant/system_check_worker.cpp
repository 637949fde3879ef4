// The system check's thread: exactly the core's check, as the command line's check runs it.
#include "assistant/system_check_worker.h"

#include "diagnose/system_check_facts.h"
#include "verify/catalogue_search.h"

wxDEFINE_EVENT(assistant::EVT_ASSISTANT_SYSTEM_CHECK_DONE, wxThreadEvent);

namespace assistant {

SystemCheckWorker::~SystemCheckWorker() {
  if (m_thread.joinable()) m_thread.join();
}

void SystemCheckWorker::Start(const platform::NativePath& game,
                              const platform::NativePath& catalogue_start) {
  if (m_thread.joinable()) m_thread.join();  // the last one posted its outcome already
  m_thread = std::thread(&SystemCheckWorker::Run, this, game, catalogue_start);
}

void SystemCheckWorker::Run(const platform::NativePath& game,
                            const platform::NativePath& catalogue_start) {
  const verify::CatalogueSearch catalogues =
      verify::SearchReleaseCatalogues(catalogue_start).search;
  SystemCheckOutcome outcome;
  outcome.results = diagnose::RunSystemChecks(diagnose::GatherCheckFacts(game, catalogues));
  auto* done = new wxThreadEvent(EVT_ASSISTANT_SYSTEM_CHECK_DONE);
  done->SetPayload(outcome);
  m_target->QueueEvent(done);
}

}  // namespace assistant
