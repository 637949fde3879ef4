// What both windows' process entries do before the toolkit starts: write errors reported as
// errors, temporaries removed on an interrupt, asserts off and debug messages dropped.
#pragma once

#include <wx/log.h>

#include "platform/platform.h"

inline void PrepareLibrary() {
  platform::ReportWriteErrorsAsErrors();  // a size limit fails the write instead of the process
  platform::RemoveTemporaryFilesOnInterrupt();
  wxSetAssertHandler(nullptr);
  wxLog::SetLogLevel(wxLOG_Info);
}
