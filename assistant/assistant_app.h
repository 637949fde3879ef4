// The assistant's application object and its command line (--game DIR, for shortcuts).
#pragma once

#include <wx/cmdline.h>
#include <wx/wx.h>

#include "assistant/assistant_frame.h"

namespace assistant {

// The options the assistant takes.
void DescribeCommandLine(wxCmdLineParser& parser);
// The game folder --game named, made absolute; empty when none was.
platform::NativePath NamedGameFolder(const wxCmdLineParser& parser);

// Where the window starts: the game folder offered first (OfferedGameFolder) and the catalogue
// search from the folder the program was started in.
AssistantStart StartingPoint(const platform::NativePath& named_game);

class AssistantApp : public wxApp {
 public:
  bool OnInit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

 private:
  platform::NativePath m_named_game;
};

}  // namespace assistant
