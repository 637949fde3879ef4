// Shared option checks.
#include "cli/arguments.h"

#include <string>

#include "checksum/parallel_crc.h"
#include "resources/texts.h"

const CLI::Validator& NonEmpty() {
  static const CLI::Validator validator(
      [](std::string& value) { return value.empty() ? std::string(texts::kEmptyArgument) : ""; },
      "", "NONEMPTY");
  return validator;
}

void AddJobsOption(CLI::App* command, unsigned* jobs) {
  *jobs = checksum::DefaultWorkers();
  command
      ->add_option("-j,--jobs", *jobs,
                   "Threads reading files (default: one per processor; 1: one file at a time)")
      ->capture_default_str()
      ->check(CLI::Range(1u, checksum::kMaxWorkers));
}

void AddCataloguesOption(CLI::App* command, std::string* catalogues) {
  command->add_option("--catalogues", *catalogues, "Directory holding the release catalogues")
      ->capture_default_str()
      ->check(NonEmpty());
}
