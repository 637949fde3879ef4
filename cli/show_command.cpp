// show CATALOGUE [--json]: a catalogue file as text, one "crc  /path" line per record in key
// order (the form crc prints and crc --check reads), or as one JSON object.
#include <string>

#include "catalogue/catalogue_io.h"
#include "checksum/crc_list.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"

namespace {

void PrintLines(const catalogue::Catalogue& entries) {
  for (const auto& [key, crc] : entries) {
    PrintLine(checksum::FormatListLine(crc, platform::ToDisplay(key)));
  }
}

// A JSON string, escaped as the rest of the output is.
std::string Quoted(const std::string& text) { return Json(text).dump(); }

// The object {"catalogue": name, "entries": [{"path", "crc"}...]} laid out as a two-space
// indented dump, written record by record: a catalogue of a million records is never a JSON
// document in memory.
void PrintJson(const std::string& name, const catalogue::Catalogue& entries) {
  Print("{\n  \"catalogue\": " + Quoted(name) + ",\n  \"entries\": [");
  const char* separator = "\n";
  for (const auto& [key, crc] : entries) {
    Print(separator + std::string("    {\n      \"path\": ") + Quoted(platform::ToDisplay(key)) +
          ",\n      \"crc\": " + Quoted(texts::Hex(crc)) + "\n    }");
    separator = ",\n";
  }
  Print(entries.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// Exit 0, or 2 when the catalogue cannot be read whole: it cannot be opened, a read fails, or it
// is damaged (cut inside a record, as a half-copied file is; most files that are no catalogue).
// The catalogue may come from standard input ("-") or a pipe.

}  // namespace

int RunShow(const ShowArgs& args) {
  catalogue::Catalogue entries;
  catalogue::ReadResult read;
  platform::File file = platform::OpenNamedInput(platform::FromUtf8(args.catalogue), &read.error);
  if (!file) {
    read.status = catalogue::ReadStatus::kCannotOpen;
  } else {
    read = catalogue::ReadCatalogueStream(file, &entries);
  }
  if (!read.ok()) {
    PrintError(texts::CatalogueReadLine(args.catalogue, read));
    return 2;
  }
  if (args.json) {
    PrintJson(args.catalogue, entries);
  } else {
    PrintLines(entries);
  }
  return 0;
}
