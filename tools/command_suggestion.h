// "did you mean": the known word nearest to a mistyped one.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vesk::tool {

// The word among known closest to typed in edits (a letter added, dropped, changed, or two
// neighbours swapped), when it is near enough to be the one meant: at most 2 edits, and fewer
// than half of typed's letters. Empty when none is.
std::string nearest_word(std::string_view typed, std::span<const std::string_view> known);

} // namespace vesk::tool
