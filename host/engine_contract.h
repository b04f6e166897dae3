// Checks a record as the engine returned it before anyone reads it: a count above a capacity,
// a span outside the input or an index outside its array would send every reader astray.
#pragma once

#include <optional>
#include <string>

#include "owned_beatmap.h"

namespace vesk::host {

// What is wrong, in a few words, or nothing when the record keeps the contract.
std::optional<std::string> contract_violation(const OwnedBeatmap &map, const VeskArrayBounds &room);

} // namespace vesk::host
