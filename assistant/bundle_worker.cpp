// The export's thread: the folder chosen first (so that a player without one waits for nothing),
// the reports gathered by the core, the bundle written as a new file.
#include "assistant/bundle_worker.h"

#include <chrono>
#include <utility>

#include "bundle/redaction.h"
#include "checksum/parallel_crc.h"
#include "reports/report_documents.h"
#include "verify/catalogue_search.h"

wxDEFINE_EVENT(assistant::EVT_ASSISTANT_BUNDLE_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(assistant::EVT_ASSISTANT_BUNDLE_DONE, wxThreadEvent);

namespace assistant {

BundleWorker::~BundleWorker() {
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

void BundleWorker::Start(BundleJob job) {
  if (m_thread.joinable()) m_thread.join();  // the last export posted its outcome already
  m_cancel = false;
  StartStep(texts::BundleStep::kVerifying);
  m_thread = std::thread([this, job = std::move(job)] { Run(job); });
}

void BundleWorker::Run(const BundleJob& job) {
  BundleOutcome outcome;
  const platform::NativePath folder = bundle::FirstFolder(job.folders);
  if (folder.empty()) {
    outcome.no_folder = true;
  } else {
    bundle::ReportSources sources;
    sources.game = job.game;
    verify::ReleaseCatalogues releases = verify::SearchReleaseCatalogues(job.catalogue_start);
    sources.versions = std::move(releases.versions);
    sources.catalogues = std::move(releases.search);
    sources.workers = checksum::DefaultWorkers();
    bundle::GatheredReport gathered =
        bundle::GatherReport(sources, ReportJson(job.game_shown), this);
    // A cancel that came after the files were read still leaves nothing behind.
    outcome.cancelled = gathered.stopped || m_cancel;
    if (!outcome.cancelled) {
      StartStep(texts::BundleStep::kWriting);
      PostProgress(true);
      bundle::BundleRequest request;
      request.identity = bundle::SystemIdentity();
      request.tool_version = TAVRIN_VERSION;
      request.time = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
      request.documents = std::move(gathered.documents);
      request.logs = std::move(gathered.logs);
      outcome.placed = bundle::WriteBundleInto(request, folder);
    }
  }
  auto* done = new wxThreadEvent(EVT_ASSISTANT_BUNDLE_DONE);
  done->SetPayload(outcome);
  m_target->QueueEvent(done);
}

void BundleWorker::StartStep(texts::BundleStep step) {
  m_progress = {};
  m_progress.step = step;
  m_progress.files.identifying = step == texts::BundleStep::kIdentifying;
  m_clock.Start();
}

void BundleWorker::OnStep(bundle::ReportStep step) {
  switch (step) {
    case bundle::ReportStep::kVerifying:
      StartStep(texts::BundleStep::kVerifying);
      break;
    case bundle::ReportStep::kIdentifying:
      StartStep(texts::BundleStep::kIdentifying);
      break;
    case bundle::ReportStep::kChecking:
      StartStep(texts::BundleStep::kChecking);
      break;
    case bundle::ReportStep::kReadingLogs:
      StartStep(texts::BundleStep::kReadingLogs);
      break;
  }
  PostProgress(true);
}

void BundleWorker::OnStart(std::uint64_t files, std::uint64_t bytes) {
  m_progress.files.total_files = files;
  m_progress.files.total_bytes = bytes;
  PostProgress(true);
}

void BundleWorker::OnBytes(std::uint64_t bytes) {
  m_progress.files.bytes += bytes;
  PostProgress(false);
}

bool BundleWorker::KeepChecking() {
  ++m_progress.files.files;
  PostProgress(false);
  if (after_file) after_file(m_progress.files.files);
  return !m_cancel;
}

void BundleWorker::PostProgress(bool always) {
  if (!m_clock.Due(always)) return;
  m_progress.files.seconds_left =
      m_clock.SecondsLeft(m_progress.files.bytes, m_progress.files.total_bytes);
  auto* event = new wxThreadEvent(EVT_ASSISTANT_BUNDLE_PROGRESS);
  event->SetPayload(m_progress);
  m_target->QueueEvent(event);
}

}  // namespace assistant
