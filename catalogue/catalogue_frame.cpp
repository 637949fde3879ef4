// The main window's catalogue methods and the export command.
#include <cstdio>

#include "app/my_frame.h"
#include "app/status_ticker.h"
#include "app/wx_path.h"
#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_io.h"
#include "catalogue/walk.h"
#include "platform/path_text.h"
#include "resources/catalogue_texts.h"
#include "resources/texts.h"

namespace {

// Shows the walk's progress in the status bar; the out-of-memory line as the tool always wrote it.
class StatusWalkObserver : public catalogue::WalkObserver {
 public:
  explicit StatusWalkObserver(MyFrame* frame) : m_ticker(frame) {}
  void OnFile(const platform::NativePath& full_path) override { m_ticker.Offer(full_path); }
  void OnUnreadable(const checksum::FileCrc& file) override {
    if (file.status == checksum::FileCrcStatus::kNoMemory) std::printf("%s", texts::kOutOfMemory);
  }

 private:
  StatusTicker m_ticker;
};

}  // namespace

bool MyFrame::WalkDirectory(const platform::NativePath& directory, catalogue::Catalogue* entries) {
  StatusWalkObserver observer(this);
  return catalogue::WalkDirectory(directory, entries, &observer);
}

wxString MyFrame::RelativePath(const wxString& full_path) const {
  return full_path.Mid(GameDirectory().length());
}

void MyFrame::WriteCatalogue(const catalogue::Catalogue* entries,
                             const platform::NativePath& file_name) {
  const catalogue::WriteResult result = catalogue::WriteCatalogueFile(*entries, file_name);
  if (const wchar_t* message = texts::CatalogueWriteText(result.status)) ShowTip(message);
}

bool MyFrame::ReadCatalogue(const wxString& file_name, catalogue::Catalogue* entries) {
  return catalogue::ReadCatalogueFile(ToNative(file_name), entries).status !=
         catalogue::ReadStatus::kCannotOpen;
}

void MyFrame::OnExport(wxCommandEvent& WXUNUSED(event)) {
  wxString chosen;
  // A cancelled export writes nothing: an earlier checkfile.dat is the user's work.
  if (!ChooseGameDirectory(true, &chosen)) return;
  m_gameDirectory = ToNative(chosen);
  catalogue::Catalogue entries;
  // A directory that cannot be listed must not replace a good catalogue with an empty one.
  if (!WalkDirectory(m_gameDirectory, &entries)) {
    ShowTip(texts::CatalogueWriteText(catalogue::WriteStatus::kCannotCreate));
    return;
  }
  WriteCatalogue(&entries, m_startDirectory + TAVRIN_NATIVE("/") +
                               platform::FromUtf8(catalogue::kExportFileName));
}
