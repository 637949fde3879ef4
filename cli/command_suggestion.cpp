// Edit distance between words, and the closest command to a mistyped one.
#include "cli/command_suggestion.h"

#include <algorithm>

namespace {

// Farther than this, a word is no typo of a command but something else.
constexpr std::size_t kMostEdits = 2;

}  // namespace

// The optimal string alignment distance: Levenshtein's, with the swap of two neighbouring
// characters ("verfiy") as one edit, the commonest typing slip.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::optional<std::string> ClosestCommand(std::string_view word,
                                          const std::vector<std::string>& commands) {
  std::optional<std::string> closest;
  std::size_t closest_distance = std::min(kMostEdits + 1, word.size());
  for (const std::string& command : commands) {
    // Lengths that differ by more than the edits allowed cannot be close; skipping them also keeps
    // a megabyte-long argument from costing a megabyte-sized table.
    const std::size_t length_gap =
        word.size() > command.size() ? word.size() - command.size() : command.size() - word.size();
    if (length_gap > kMostEdits) continue;
    const std::size_t distance = EditDistance(word, command);
    if (distance < closest_distance) {
      closest = command;
      closest_distance = distance;
    }
  }
  return closest;
}
