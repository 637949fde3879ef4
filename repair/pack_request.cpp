// A player's report turned into the pack request: the report is read first, and only a report that
// reads makes a request, so that nothing is looked for on behalf of one that cannot be used.
#include "repair/pack_request.h"

#include <utility>

#include "archive/byte_source.h"
#include "repair/bundle_report.h"
#include "verify/catalogue_search.h"

namespace repair {

ReportReading ReadNamedReport(const platform::NativePath& path_or_dash) {
  if (path_or_dash != TAVRIN_NATIVE("-")) return ReadReportOrBundle(path_or_dash);
  ReportReading unread;
  unread.status = ReportStatus::kUnreadable;
  platform::File file = platform::StandardInput(&unread.error);
  if (!file) return unread;
  archive::FileBytes bytes(file);
  return ReadReportStream(&bytes);
}

PackPlan PlanPack(const PackAsked& asked) {
  PackPlan plan;
  plan.report = ReadNamedReport(asked.report);
  if (plan.report.status != ReportStatus::kRead) return plan;
  plan.request.good_game = asked.good_game;
  plan.request.catalogue_folder = verify::FindReleaseCatalogues(asked.catalogues).search.folder;
  plan.request.release = plan.report.release;
  plan.request.keys = std::move(plan.report.keys);
  plan.request.output = asked.output;
  return plan;
}

}  // namespace repair
