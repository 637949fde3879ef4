// The XDG user directories' file read as xdg-user-dirs reads it; pure, so that its rules are
// tested on every system.
#include "platform/user_folders.h"

#include <optional>

namespace platform {

namespace {

// The value between the quotes of a line "XDG_NAME_DIR="VALUE"", escapes undone; nothing for a
// line of another name or another form.
std::optional<std::string> QuotedValue(std::string_view line, std::string_view key) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  if (line.substr(0, 2) != "=\"") return std::nullopt;
  line.remove_prefix(2);
  std::string value;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return std::nullopt;  // no closing quote
}

// The folder a value names: "$HOME" and what follows, or an absolute path.
std::string FolderOf(const std::string& value, const std::string& home) {
  constexpr std::string_view kHome = "$HOME";
  std::string folder;
  if (value.compare(0, kHome.size(), kHome) == 0) {
    if (home.empty() || home.front() != '/') return {};
    folder = home + value.substr(kHome.size());
  } else if (!value.empty() && value.front() == '/') {
    folder = value;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string bare_home = home;
  while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
  return folder == bare_home ? std::string() : folder;
}

}  // namespace

std::string XdgUserDirectory(std::string_view dirs_text, std::string_view name,
                             const std::string& home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::string found;
  while (!dirs_text.empty()) {
    const std::size_t end = dirs_text.find('\n');
    const std::string_view line = dirs_text.substr(0, end);
    dirs_text.remove_prefix(end == std::string_view::npos ? dirs_text.size() : end + 1);
    if (const std::optional<std::string> value = QuotedValue(line, key)) {
      found = FolderOf(*value, home);
    }
  }
  return found;
}

}  // namespace platform
