// Start-up: the command line, the desktop's language for the toolkit, then the window.
#include "assistant/assistant_app.h"

#include <wx/filename.h>

#include "app/desktop_language.h"
#include "app/wx_path.h"
#include "assistant/assistant_settings.h"
#include "assistant/game_folder_choice.h"
#include "resources/assistant_texts.h"

namespace assistant {

void DescribeCommandLine(wxCmdLineParser& parser) {
  parser.AddOption(wxString(), "game", texts::kAssistantGameOption, wxCMD_LINE_VAL_STRING);
}

platform::NativePath NamedGameFolder(const wxCmdLineParser& parser) {
  wxString game;
  if (!parser.Found("game", &game) || game.empty()) return {};
  wxFileName folder = wxFileName::DirName(game);
  folder.MakeAbsolute();
  return ToNative(folder.GetPath());
}

AssistantStart StartingPoint(const platform::NativePath& named_game) {
  AssistantStart start;
  start.game = OfferedGameFolder(named_game, platform::ProgramDirectory(), RememberedGameFolder());
  start.catalogue_start = platform::CurrentDirectory();
  return start;
}

void AssistantApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  DescribeCommandLine(parser);
}

bool AssistantApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  m_named_game = NamedGameFolder(parser);
  return wxApp::OnCmdLineParsed(parser);
}

bool AssistantApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  UseDesktopLanguage();
  auto* frame = new AssistantFrame(StartingPoint(m_named_game));
  frame->Show(true);
  return true;
}

}  // namespace assistant
