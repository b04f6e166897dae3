#include "command_suggestion.h"

#include <algorithm>
#include <vector>

namespace vesk::tool {
namespace {

// Optimal string alignment distance: Levenshtein plus the swap of two adjacent letters, the
// commonest slip of a typist. d[i][j] is the distance between the first i letters of a and the
// first j of b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

} // namespace

std::string nearest_word(std::string_view typed, std::span<const std::string_view> known) {
  if (typed.empty())
    return {};
  std::string_view best;
  std::size_t best_distance = std::min<std::size_t>(2, (typed.size() - 1) / 2) + 1;
  for (std::string_view word : known) {
    std::size_t distance = edit_distance(typed, word);
    if (distance < best_distance) {
      best = word;
      best_distance = distance;
    }
  }
  return std::string(best);
}

} // namespace vesk::tool
