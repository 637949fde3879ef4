// The command line's one JSON type. Its objects keep their keys in the order they are written,
// which is the order docs/cli.md and the man page document for every JSON output.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::ordered_json;

// value on one line. A path need not be valid UTF-8 on POSIX, nor a name in an archive (a Chinese
// Windows archiver writes GBK), JSON must be: bytes that are not become U+FFFD, so that writing
// the output never fails for a name. Every JSON the commands print goes through these two.
inline std::string CompactJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
// The same indented by two spaces, as verify --json and the other single-object outputs are.
inline std::string IndentedJson(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}
