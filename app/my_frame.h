// The main window: shared state of the commands, its controls and its command table.
#pragma once

#include <wx/wx.h>

#include <cstdint>
#include <memory>

#include "catalogue/catalogue.h"
#include "checksum/crc32.h"
#include "platform/platform.h"
#include "verify/release.h"

// Command identifiers of the main window.
enum {
  ID_DIAGNOSE_LOG = 6000,
  ID_VERIFY = 6001,
  ID_EXPORT = 6002,
  ID_COMPUTE_CRC = 6003,
};

// BuildCrcTable, ComputeCrc, RelativePath, ReadCatalogue and LoadReleaseCatalogue are kept as the
// window's documented interface (tested); the commands use the streaming core instead.
class MyFrame : public wxFrame {
 public:
  explicit MyFrame(const wxString& title);

  // ---- checksums (checksum/checksum_frame.cpp)
  void BuildCrcTable();
  std::uint32_t ComputeCrc(const unsigned char* data, std::int32_t length) const;
  void OnComputeCrc(wxCommandEvent& event);

  // ---- installation catalogue (catalogue/catalogue_frame.cpp)
  // False when directory itself could not be listed: then nothing was added.
  bool WalkDirectory(const platform::NativePath& directory, catalogue::Catalogue* entries);
  wxString RelativePath(const wxString& full_path) const;
  void WriteCatalogue(const catalogue::Catalogue* entries, const platform::NativePath& file_name);
  bool ReadCatalogue(const wxString& file_name, catalogue::Catalogue* entries);
  void OnExport(wxCommandEvent& event);

  // ---- installation verification (verify/verify_frame.cpp)
  std::unique_ptr<catalogue::Catalogue> LoadReleaseCatalogue(const wxString& marker_path);
  void OnVerify(wxCommandEvent& event);

  // ---- crash-log diagnosis (diagnose/diagnose_frame.cpp)
  void OnDiagnoseLog(wxCommandEvent& event);

  // ---- the window itself (app/my_frame.cpp)
  void OnQuit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);

  // The directories as people read them.
  wxString GameDirectory() const;
  wxString StartDirectory() const;

  // Shows a report box: caption "Tips dialog", wxOK | wxICON_INFORMATION, this window as parent.
  void ShowTip(const wxString& text);

  // Runs the game directory dialog on the start directory; true and *path on wxID_OK.
  // resizable: the verification and export form; false: the diagnosis form.
  bool ChooseGameDirectory(bool resizable, wxString* path);

  // Sets status field 0 and lets the window paint it now (the commands do not return to the
  // event loop while they work).
  void ShowStatusNow(const wxString& text);

 private:
  // Held in the system's own form (bytes on POSIX, UTF-16 on Windows) from the moment they are
  // read: a name that is not valid text still names the same directory.
  platform::NativePath m_gameDirectory;
  platform::NativePath m_startDirectory;
  checksum::CrcTable m_crcTable{};
  std::uint32_t m_crcPolynomial = 0;
  verify::VersionTable m_versionTable;

  wxDECLARE_EVENT_TABLE();
};
