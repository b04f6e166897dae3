// The engine's text spans, checked against the input before anything reads through them.
#pragma once

#include <stdexcept>
#include <string_view>

#include "vesk/engine.h"

namespace vesk::tool {

// An engine that broke its contract: the host cannot use what it returned.
class EngineContractError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Every non-empty TextSpan of the record, those of its hit objects and sliders included, must
// lie inside input: a span outside it would have the tool print another object's memory, or
// fault. Throws EngineContractError naming the first field that does not. The array counts
// must have been checked against the capacities first.
void verify_spans(const BeatmapRecord &record, std::string_view input);

} // namespace vesk::tool
