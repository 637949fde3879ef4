// The check's thread: the core's verification, observed for progress and for the cancel.
#include "assistant/check_worker.h"

#include <algorithm>

#include "checksum/parallel_crc.h"
#include "verify/catalogue_search.h"
#include "verify/release_doubt.h"

wxDEFINE_EVENT(assistant::EVT_ASSISTANT_CHECK_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(assistant::EVT_ASSISTANT_CHECK_DONE, wxThreadEvent);

namespace assistant {

CheckWorker::~CheckWorker() {
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

void CheckWorker::Start(const platform::NativePath& game,
                        const platform::NativePath& catalogue_start) {
  if (m_thread.joinable()) m_thread.join();  // the last check posted its outcome already
  m_cancel = false;
  StartPhase(false);
  m_thread = std::thread(&CheckWorker::Run, this, game, catalogue_start);
}

unsigned CheckWorker::Workers() { return checksum::DefaultWorkers(); }

void CheckWorker::StartPhase(bool identifying) {
  m_progress = {};
  m_progress.identifying = identifying;
  m_clock.Start();
}

void CheckWorker::Run(const platform::NativePath& game,
                      const platform::NativePath& catalogue_start) {
  const verify::ReleaseCatalogues releases = verify::SearchReleaseCatalogues(catalogue_start);
  verify::VerifyOptions options;
  options.measure_total = true;  // the bar needs the bytes to read
  options.workers = Workers();
  CheckOutcome outcome;
  outcome.verification =
      verify::VerifyInstallation(game, releases.search, releases.versions, options, this);
  outcome.cancelled = outcome.verification.report.stopped;
  if (!outcome.cancelled && !m_cancel && verify::CallsForIdentification(outcome.verification)) {
    outcome.identification = Identify(game, releases.search, releases.versions, options.workers);
  }
  PostProgress(true);
  auto* done = new wxThreadEvent(EVT_ASSISTANT_CHECK_DONE);
  done->SetPayload(outcome);
  m_target->QueueEvent(done);
}

verify::Identification CheckWorker::Identify(const platform::NativePath& game,
                                             const verify::CatalogueSearch& catalogues,
                                             const verify::VersionTable& versions,
                                             unsigned workers) {
  StartPhase(true);
  PostProgress(true);  // the line says at once that the second phase began
  verify::IdentifyOptions options;
  options.measure_total = true;
  options.workers = workers;
  return verify::IdentifyInstallation(game, catalogues, versions, options, this);
}

void CheckWorker::OnStart(std::uint64_t files, std::uint64_t bytes) {
  m_progress.total_files = files;
  m_progress.total_bytes = bytes;
  PostProgress(true);
}

void CheckWorker::OnBytes(std::uint64_t bytes) {
  m_progress.bytes += bytes;
  PostProgress(false);
}

bool CheckWorker::KeepChecking() {
  ++m_progress.files;
  PostProgress(false);
  const auto& seam = m_progress.identifying ? after_identified_file : after_entry;
  if (seam) seam(m_progress.files);
  return !m_cancel;
}

void CheckWorker::PostProgress(bool always) {
  if (!m_clock.Due(always)) return;
  m_progress.seconds_left = m_clock.SecondsLeft(m_progress.bytes, m_progress.total_bytes);
  auto* event = new wxThreadEvent(EVT_ASSISTANT_CHECK_PROGRESS);
  event->SetPayload(m_progress);
  m_target->QueueEvent(event);
}

}  // namespace assistant
