// The words for a catalogue's export, from the text table.
#include "resources/catalogue_texts.h"

#include <cerrno>
#include <cstdio>

#include "archive/byte_source.h"
#include "checksum/hex.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "verify/release.h"

namespace texts {
namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

}  // namespace

const wchar_t* CatalogueWriteText(catalogue::WriteStatus status) {
  switch (status) {
    case catalogue::WriteStatus::kOk:
      return nullptr;
    case catalogue::WriteStatus::kCannotCreate:
      return kCatalogueNotCreated;
    case catalogue::WriteStatus::kWriteFailed:
    case catalogue::WriteStatus::kReplaceFailed:
      break;
  }
  return kCatalogueWriteFailed;
}

std::string NotExportedLine(const std::string& game, const platform::Error& error,
                            const std::string& output) {
  return Fill(
      kCliNotExported,
      {{"game", Printable(game)}, {"reason", Reason(error)}, {"output", Printable(output)}});
}

std::string ExportSummary(const std::string& output, std::uint64_t files, std::uint64_t bytes,
                          double seconds, std::uint64_t skipped) {
  std::string line = Fill(kExportSummary, {{"output", Printable(output)},
                                           {"files", Number(files)},
                                           {"bytes", HumanBytes(bytes)},
                                           {"seconds", Fixed2(seconds)}});
  if (skipped > 0) line += Fill(kExportSummarySkipped, {{"skipped", Number(skipped)}});
  return line;
}

std::string WriteFailureLine(const std::string& output, const catalogue::WriteResult& result) {
  return Fill(kCliWriteFailed, {{"output", Printable(output)},
                                {"message", Utf8(CatalogueWriteText(result.status))},
                                {"reason", Reason(result.error)}});
}

}  // namespace texts
