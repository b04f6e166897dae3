#pragma once

#include <cstdint>

#include "engine/driver_state.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Reads [TimingPoints] from begin (after its header); returns the next header's start, or end.
const char *parse_timing_points_section(BeatmapRecord &record, std::uint64_t &timing_point_count,
                                        const char *begin, const char *end,
                                        std::int32_t time_offset);

} // namespace VESK_VARIANT
} // namespace vesk
