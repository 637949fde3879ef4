// Shared option checks.
#include "cli/arguments.h"

#include <string>

#include "resources/texts.h"

const CLI::Validator& NonEmpty() {
  static const CLI::Validator validator(
      [](std::string& value) { return value.empty() ? std::string(texts::kEmptyArgument) : ""; },
      "", "NONEMPTY");
  return validator;
}
