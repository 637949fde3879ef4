// The assistant's GUI test helpers: events run while a condition is awaited, never a fixed sleep.
#include "gui/assistant_gui_support.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

bool RunEventsUntil(const std::function<bool()>& done) {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  wxStopWatch watch;
  while (!done()) {
    if (watch.Time() > kLongestWorkMs) return false;
    loop.DispatchTimeout(50);  // returns as soon as an event came, the worker's among them
    wxTheApp->ProcessPendingEvents();
  }
  return true;
}

void Click(wxWindow* frame, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(event);
}

void ClickAndWait(assistant::AssistantFrame* frame, int id) {
  Click(frame, id);
  EXPECT_TRUE(RunEventsUntil([frame] { return !frame->IsBusy(); }));
}

wxString Normalized(const wxString& path) { return wxFileName(path).GetFullPath(); }
