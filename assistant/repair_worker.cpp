// The repair's thread: exactly the core's repair, with every check it makes, observed for the
// progress bar; from a folder, a pack or the publisher's server.
#include "assistant/repair_worker.h"

#include <algorithm>

#include "checksum/parallel_crc.h"
#include "repair/remote_repair.h"
#include "verify/catalogue_search.h"

wxDEFINE_EVENT(assistant::EVT_ASSISTANT_REPAIR_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(assistant::EVT_ASSISTANT_REPAIR_DONE, wxThreadEvent);

namespace assistant {

RepairWorker::RepairWorker(wxEvtHandler* target) : m_target(target) {
  downloads.transport = repair::HttpsTransport();
}

RepairWorker::~RepairWorker() {
  if (m_thread.joinable()) m_thread.join();
}

void RepairWorker::Start(const platform::NativePath& game,
                         const platform::NativePath& catalogue_start,
                         const platform::NativePath& source, bool dry_run) {
  if (m_thread.joinable()) m_thread.join();  // the last one posted its outcome already
  m_progress = {};
  m_planned_bytes = 0;
  m_downloading = false;
  m_thread = std::thread(&RepairWorker::Run, this, game, catalogue_start, source, dry_run);
}

void RepairWorker::StartFromServer(const platform::NativePath& game,
                                   const platform::NativePath& catalogue_start, bool dry_run,
                                   std::uint64_t planned_bytes) {
  if (m_thread.joinable()) m_thread.join();
  m_progress = {};
  m_planned_bytes = planned_bytes;
  m_downloading = true;
  m_thread = std::thread(&RepairWorker::RunFromServer, this, game, catalogue_start, dry_run);
}

repair::RepairOptions RepairWorker::Options(bool dry_run) {
  repair::RepairOptions options;
  options.dry_run = dry_run;
  options.workers = checksum::DefaultWorkers();
  options.observer = this;  // a dry run tells nothing: the plan's bar pulses
  return options;
}

void RepairWorker::Post(const RepairOutcomeEvent& outcome) {
  auto* done = new wxThreadEvent(EVT_ASSISTANT_REPAIR_DONE);
  done->SetPayload(outcome);
  m_target->QueueEvent(done);
}

void RepairWorker::Run(const platform::NativePath& game,
                       const platform::NativePath& catalogue_start,
                       const platform::NativePath& source, bool dry_run) {
  const verify::ReleaseCatalogues releases = verify::SearchReleaseCatalogues(catalogue_start);
  RepairOutcomeEvent outcome;
  outcome.result =
      repair::RepairFrom(game, releases.search, releases.versions, source, Options(dry_run));
  outcome.source = source;
  outcome.dry_run = dry_run;
  Post(outcome);
}

void RepairWorker::RunFromServer(const platform::NativePath& game,
                                 const platform::NativePath& catalogue_start, bool dry_run) {
  const verify::ReleaseCatalogues releases = verify::SearchReleaseCatalogues(catalogue_start);
  RepairOutcomeEvent outcome;
  outcome.result = repair::RepairFromMirror(game, releases.search, releases.versions, downloads,
                                            Options(dry_run));
  outcome.from_server = true;
  outcome.dry_run = dry_run;
  Post(outcome);
}

void RepairWorker::OnStart(std::uint64_t files, std::uint64_t bytes) {
  // From here, not from the verification before it: the rate is the writing's.
  m_clock.Start();
  m_progress.total_files = files;
  // A folder mirror's sizes are the server's word, asked by the plan: its figure is the whole.
  m_progress.total_bytes = m_planned_bytes > 0 ? m_planned_bytes : bytes;
  PostProgress(true);
}

void RepairWorker::OnBytes(std::uint64_t bytes) {
  m_progress.bytes += bytes;
  PostProgress(false);
}

void RepairWorker::OnFileDone(const repair::FileRepair&) {
  ++m_progress.files;
  PostProgress(true);  // a few files at most: each is worth a line
  if (after_file) after_file(m_progress.files);
}

void RepairWorker::PostProgress(bool always) {
  if (!m_clock.Due(always)) return;
  m_progress.seconds_left = m_clock.SecondsLeft(m_progress.bytes, m_progress.total_bytes);
  if (m_downloading) m_progress.bytes_per_second = m_clock.BytesPerSecond(m_progress.bytes);
  auto* event = new wxThreadEvent(EVT_ASSISTANT_REPAIR_PROGRESS);
  event->SetPayload(m_progress);
  m_target->QueueEvent(event);
}

}  // namespace assistant
