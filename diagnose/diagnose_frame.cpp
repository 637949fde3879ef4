// The crash-log diagnosis command (scanner still to come).
#include "app/my_frame.h"

void MyFrame::OnDiagnoseLog(wxCommandEvent& WXUNUSED(event)) {}
