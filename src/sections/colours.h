#pragma once

#include <cstdint>

#include "engine/driver_state.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Reads [Colours] from begin (after its header); returns the next header's start, or end.
const char *parse_colours_section(const char *begin, const char *end, BeatmapRecord &record,
                                  std::uint64_t &colour_count);

} // namespace VESK_VARIANT
} // namespace vesk
