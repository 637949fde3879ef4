// show CATALOGUE [--json]: a catalogue file as text, one "crc  /path" line per record in key
// order (the form crc prints and crc --check reads), or as one JSON object.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "catalogue/catalogue_io.h"
#include "checksum/crc_list.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/outcome_texts.h"

namespace {

struct ShowArgs {
  std::string catalogue;
  bool json = false;
};

void PrintLines(const catalogue::Catalogue& entries) {
  for (const auto& [key, crc] : entries) {
    PrintLine(checksum::FormatListLine(crc, platform::ToDisplay(key)));
  }
}

void PrintJson(const std::string& name, const catalogue::Catalogue& entries) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const auto& [key, crc] : entries) {
    records.push_back({{"path", platform::ToDisplay(key)}, {"crc", texts::Hex(crc)}});
  }
  const nlohmann::ordered_json out = {{"catalogue", name}, {"entries", std::move(records)}};
  PrintLine(out.dump(2));
}

// Exit 0, or 2 when the catalogue cannot be opened. A file that is no catalogue reads as one
// without records (the reader stops at the first record that cannot be).
int RunShow(const ShowArgs& args) {
  catalogue::Catalogue entries;
  platform::ErrorCode error = 0;
  if (!catalogue::ReadCatalogueFile(platform::FromUtf8(args.catalogue), &entries, &error)) {
    std::fprintf(stderr, "%s\n", texts::ErrorLine(args.catalogue, error).c_str());
    return 2;
  }
  if (args.json) {
    PrintJson(args.catalogue, entries);
  } else {
    PrintLines(entries);
  }
  return 0;
}

}  // namespace

void AddShowCommand(CLI::App* app, int* exit_status) {
  CLI::App* command = app->add_subcommand(
      "show", "A catalogue file as 'crc  /path' lines in key order, for crc --check");
  auto args = std::make_shared<ShowArgs>();
  command->add_option("CATALOGUE", args->catalogue, "The catalogue file, e.g. 1.0.3")
      ->required()
      ->check(NonEmpty());
  command->add_flag("--json", args->json, "Print one JSON object");
  command->callback([args, exit_status] { *exit_status = RunShow(*args); });
}
