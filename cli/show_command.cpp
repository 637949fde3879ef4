// show CATALOGUE [--json | --sfv]: a catalogue file as text, one "crc  /path" line per record in
// key order (the form crc prints and crc --check reads), as one JSON object, or as an SFV list.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "catalogue/catalogue_io.h"
#include "checksum/crc_list.h"
#include "checksum/hex.h"
#include "cli/command_options.h"
#include "cli/show_command.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "reports/json.h"
#include "resources/checksum_texts.h"
#include "resources/verify_texts.h"

namespace {

void PrintLines(const catalogue::Catalogue& entries) {
  for (const auto& [key, crc] : entries) {
    PrintLine(checksum::FormatListLine(crc, platform::ToDisplay(key)));
  }
}

// An SFV list: its comment line, then one "path CRC" line per record, the path without the
// key's leading "/" so that, as SFV tools expect, it is relative to the folder it is checked in
// (the game directory). Paths keep "/" between folders, which Windows takes as a separator too;
// a backslash in a key is a character of the name, which an SFV list cannot hold. Returns false
// when a key could not be written (it is named on standard error, the others are printed).
bool PrintSfv(const catalogue::Catalogue& entries) {
  PrintLine(texts::SfvHeaderLine());
  bool all = true;
  for (const auto& [key, crc] : entries) {
    std::string path = platform::ToDisplay(key);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (checksum::SfvCanHold(path, false)) {
      PrintLine(checksum::FormatSfvLine(crc, path));
    } else {
      PrintError(texts::NotSfvNameLine(platform::ToDisplay(key)));
      all = false;
    }
  }
  return all;
}

// A JSON string, escaped as the rest of the output is.
std::string Quoted(const std::string& text) { return CompactJson(Json(text)); }

// The object {"catalogue": name, "entries": [{"path", "crc"}...]} laid out as a two-space
// indented dump, written record by record: a catalogue of a million records is never a JSON
// document in memory.
void PrintJson(const std::string& name, const catalogue::Catalogue& entries) {
  Print("{\n  \"catalogue\": " + Quoted(name) + ",\n  \"entries\": [");
  const char* separator = "\n";
  for (const auto& [key, crc] : entries) {
    Print(separator + std::string("    {\n      \"path\": ") + Quoted(platform::ToDisplay(key)) +
          ",\n      \"crc\": " + Quoted(checksum::CrcHex(crc)) + "\n    }");
    separator = ",\n";
  }
  Print(entries.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

// Exit 0, or 2 when the catalogue cannot be read whole: it cannot be opened, a read fails, or it
// is damaged (cut inside a record, as a half-copied file is; most files that are no catalogue);
// 2 too when an SFV list cannot hold a path. The catalogue may come from standard input ("-") or
// a pipe.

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
  if (args.sfv) return PrintSfv(entries) ? 0 : 2;
  if (args.json) {
    PrintJson(args.catalogue, entries);
  } else {
    PrintLines(entries);
  }
  return 0;
}

void AddShowCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "show", "A catalogue file as 'crc  /path' lines in key order, for crc --check");
  auto args = std::make_shared<ShowArgs>();
  command->add_option("CATALOGUE", args->catalogue, "The catalogue file, e.g. 1.0.3 ('-': stdin)")
      ->required()
      ->check(NonEmpty());
  CLI::Option* json = command->add_flag("--json", args->json, "Print one JSON object");
  command
      ->add_flag("--sfv", args->sfv,
                 "Print an SFV list: 'path CRC' lines, paths relative to the game directory")
      ->excludes(json);
  command->callback([args, exit_status] { *exit_status = RunShow(*args); });
}
