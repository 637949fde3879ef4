// Helpers for the assistant's GUI tests: its window owned by a test, buttons clicked, the event
// loop run until the worker's outcome has arrived.
#pragma once

#include <wx/wx.h>

#include <functional>
#include <memory>

#include "assistant/assistant_frame.h"

// A safety net only: a check or a repair of the sample game takes milliseconds.
constexpr long kLongestWorkMs = 60000;

// Runs the event loop until done() holds; false when the safety net ran out first.
bool RunEventsUntil(const std::function<bool()>& done);

// Sends a button command with this identifier and runs its handler now.
void Click(wxWindow* frame, int id);

struct AssistantFrameDeleter {
  void operator()(assistant::AssistantFrame* frame) const { delete frame; }
};
using AssistantFramePtr = std::unique_ptr<assistant::AssistantFrame, AssistantFrameDeleter>;

// path in the system's own spelling (a test tree's "/" becomes "\\" on Windows), as the
// window and the core show it.
wxString Normalized(const wxString& path);

// Clicks id and runs the events until the window is idle again.
void ClickAndWait(assistant::AssistantFrame* frame, int id);
