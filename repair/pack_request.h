// What pack is asked, turned into the pack to write: the player's report read (a report, a support
// bundle holding one, or a report on standard input) and, when it reads, its release and the keys
// it found broken as the request for WritePack, with the release's catalogues found as every
// command finds them.
#pragma once

#include "platform/platform.h"
#include "repair/pack_writer.h"
#include "repair/report_reading.h"

namespace repair {

// What the user named for a pack.
struct PackAsked {
  platform::NativePath good_game;   // the known-good installation
  platform::NativePath report;      // a report or a support bundle; "-": a report on standard input
  platform::NativePath catalogues;  // the catalogues' folder named, or empty to search for it
  platform::NativePath output;      // the pack to write
};

// How reading the report went and, when it read (report.status kRead), the pack it asks for: the
// report's release and keys, the good installation, the output and the catalogues' folder. When
// it did not read, request is empty and report says why. The keys are the request's: report.keys
// is left empty.
struct PackPlan {
  ReportReading report;
  PackRequest request;
};

// The report named: "-" read from standard input (ReadReportStream: no bundle there), anything
// else as ReadReportOrBundle reads it.
ReportReading ReadNamedReport(const platform::NativePath& path_or_dash);

// The report read (ReadNamedReport) and the request made from it; the catalogues' folder is
// verify::FindReleaseCatalogues(asked.catalogues)'s.
PackPlan PlanPack(const PackAsked& asked);

}  // namespace repair
