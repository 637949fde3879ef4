// The main window's checksum methods and the single-file checksum command.
#include <cstdio>

#include "app/my_frame.h"
#include "app/wx_path.h"
#include "checksum/file_crc.h"
#include "resources/checksum_texts.h"
#include "resources/texts.h"

void MyFrame::BuildCrcTable() { checksum::BuildCrcTable(m_crcPolynomial, &m_crcTable); }

std::uint32_t MyFrame::ComputeCrc(const unsigned char* data, std::int32_t length) const {
  return checksum::ComputeCrc(m_crcTable, data, length);
}

void MyFrame::OnComputeCrc(wxCommandEvent& WXUNUSED(event)) {
  wxFileDialog dialog(this, texts::kFilePickerMessage, wxEmptyString, wxEmptyString,
                      texts::kFilePickerWildcard, 0);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  const checksum::FileCrc file = checksum::CrcOfFile(ToNative(path));
  if (file.status == checksum::FileCrcStatus::kNoMemory) {
    std::printf("%s", texts::kOutOfMemory);
    return;
  }
  ShowTip(texts::FileCrcReport(path.ToStdWstring(), file));
}
